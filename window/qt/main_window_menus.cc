// MainWindow: the colour menus. "Цвет фона 1" sets the dialogue view's
// background one tick after the choice; "Цвет фона 2" colours the window at
// once; "Цвет шрифта" sets the colours of the user's and the program's lines.
// The items and their captions are the model's (window/colour_choices.h).
#include <QAction>
#include <QMenu>

#include "window/colour_choices.h"
#include "window/qt/main_window.h"
#include "window/qt/menu_popup.h"

namespace sobesednik {
namespace {

// Adds the item `caption` named `prefix` + `name` ("windowColour" + "Teal").
QAction* AddItem(QMenu* menu, const QString& prefix, const char* name, const char* caption,
                 bool checkable) {
  QAction* a = menu->addAction(QString::fromUtf8(caption));
  QString object_name = QString::fromLatin1(name);
  object_name[0] = object_name[0].toUpper();
  a->setObjectName(prefix + object_name);
  a->setCheckable(checkable);
  return a;
}

// The separator after a colour menu's first item.
void AddSeparator(QMenu* menu, const QString& prefix) {
  menu->addSeparator()->setObjectName(prefix + QStringLiteral("Separator"));
}

}  // namespace

QMenu* MainWindow::createViewBackgroundMenu() {
  const QString prefix = QStringLiteral("viewBackground");
  auto* menu = new MenuPopup(QStringLiteral("Цвет фона 1"), this);
  menu->setObjectName(prefix + QStringLiteral("Menu"));
  for (size_t i = 0; i < ViewBackgroundItems().size(); ++i) {
    const auto& item = ViewBackgroundItems()[i];
    view_background_items_[i] = AddItem(menu, prefix, item.name, item.caption, true);
    connect(view_background_items_[i], &QAction::triggered, this,
            [this, choice = item.choice] { model_.ChooseViewBackground(choice); });
    if (i == 0) AddSeparator(menu, prefix);
  }
  return menu;
}

QMenu* MainWindow::createWindowColourMenu() {
  const QString prefix = QStringLiteral("windowColour");
  auto* menu = new MenuPopup(QStringLiteral("Цвет фона 2"), this);
  menu->setObjectName(prefix + QStringLiteral("Menu"));
  bool first = true;
  for (const auto& item : WindowColourItems()) {
    QAction* a = AddItem(menu, prefix, item.name, item.caption, false);
    connect(a, &QAction::triggered, this,
            [this, choice = item.choice] { model_.ChooseWindowColour(choice); });
    if (first) AddSeparator(menu, prefix);
    first = false;
  }
  return menu;
}

QMenu* MainWindow::createTextColourMenu(bool user) {
  const QString prefix = user ? QStringLiteral("userColour") : QStringLiteral("cpuColour");
  auto* menu = new MenuPopup(user ? QStringLiteral("User") : QStringLiteral("Cpu"), this);
  menu->setObjectName(prefix + QStringLiteral("Menu"));
  std::array<QAction*, 6>& items = user ? user_colour_items_ : cpu_colour_items_;
  void (MainWindowModel::*choose)(TextColour) =
      user ? &MainWindowModel::ChooseUserColour : &MainWindowModel::ChooseCpuColour;
  for (size_t i = 0; i < TextColourItems().size(); ++i) {
    const auto& item = TextColourItems()[i];
    items[i] = AddItem(menu, prefix, item.name, item.caption, true);
    connect(items[i], &QAction::triggered, this,
            [this, choose, choice = item.choice] { (model_.*choose)(choice); });
    if (i == 0) AddSeparator(menu, prefix);
  }
  return menu;
}

}  // namespace sobesednik
