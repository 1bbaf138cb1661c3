// MenuPopup: a popup menu of the main window's menu tree.
//
// A popup is a window of its own, so it would take the desktop's menu font;
// this one takes the font of the window it belongs to, as the menu bar does.
// A separator is drawn as a bare line even when it carries a keyboard
// shortcut: the shortcut works as any item's, but nothing shows it.
#pragma once

#include <QMenu>
#include <QString>

class QStyleOptionMenuItem;

namespace sobesednik {

class MenuPopup : public QMenu {
  Q_OBJECT

 public:
  // A popup titled `title`, owned by `window` and in its font. Cannot fail.
  MenuPopup(const QString& title, QWidget* window);

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

}  // namespace sobesednik
