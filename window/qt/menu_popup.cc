// MenuPopup: the window's font, and separators without their shortcut's label.
#include "window/qt/menu_popup.h"

#include <QAction>
#include <QStyleOptionMenuItem>

namespace sobesednik {

MenuPopup::MenuPopup(const QString& title, QWidget* window) : QMenu(title, window) {
  setFont(window->font());
}

void MenuPopup::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenu::initStyleOption(option, action);
  // The style would write the shortcut on the line, which then starts after
  // it, and make the row as high as the text.
  if (action->isSeparator()) option->text.clear();
}

}  // namespace sobesednik
