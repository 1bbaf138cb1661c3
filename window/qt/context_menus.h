// The context menus of the main window's input field and dialogue view: Qt's
// standard ones, in the window's font (a popup is a window of its own and
// would otherwise take the desktop's menu font), opened without an event loop
// of their own so that no timer waits while one is up.
#pragma once

class QLineEdit;
class QPlainTextEdit;

namespace sobesednik {

// `field` opens its standard context menu, whose undo entry shows no key:
// Ctrl+Z belongs to the window, which removes a dialogue line with it, and never
// reaches the field. Cannot fail.
void UseInputContextMenu(QLineEdit* field);

// `view` opens its standard context menu. Cannot fail.
void UseViewContextMenu(QPlainTextEdit* view);

}  // namespace sobesednik
