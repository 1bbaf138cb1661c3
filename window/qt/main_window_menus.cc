// MainWindow: the menu bar, built from the menu tree (window/main_menu.h).
// Each entry becomes a popup or an action named as the tree names it, its
// caption marked for its mnemonic; every item chosen is one call to the
// model. F10 opens the menu bar's first menu, as on Windows.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include "window/main_menu.h"
#include "window/qt/main_window.h"
#include "window/qt/menu_popup.h"

namespace sobesednik {
namespace {

QKeySequence SequenceOf(const KeyPress& press) {
  Qt::Key key = Qt::Key_unknown;
  switch (press.key) {
    case Key::kInsert:
      key = Qt::Key_Insert;
      break;
    case Key::kZ:
      key = Qt::Key_Z;
      break;
    case Key::kEnter:
      key = Qt::Key_Return;
      break;
    case Key::kTab:
      key = Qt::Key_Tab;
      break;
    case Key::kEscape:
      key = Qt::Key_Escape;
      break;
    case Key::kCharacter:
    case Key::kOther:
      return {};
  }
  Qt::KeyboardModifiers modifiers;
  if (press.ctrl) modifiers |= Qt::ControlModifier;
  if (press.shift) modifiers |= Qt::ShiftModifier;
  if (press.alt) modifiers |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(modifiers, key));
}

}  // namespace

void MainWindow::createMenus() {
  menu_bar_ = new QMenuBar(this);
  menu_bar_->setObjectName(QStringLiteral("menuBar"));
  menu_bar_->setAutoFillBackground(true);
  menu_bar_->setCursor(Qt::ArrowCursor);
  for (const MenuEntry& entry : MainMenu()) {
    auto* menu = new MenuPopup(QString::fromUtf8(MarkedCaption(entry)), this);
    menu->setObjectName(QString::fromStdString(entry.name));
    menu_bar_->addMenu(menu);
    AddEntries(menu, entry.entries);
  }
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
  f10->setObjectName(QStringLiteral("menuBarKey"));
  connect(f10, &QShortcut::activated, this, [this] {
    if (!menu_bar_->actions().isEmpty()) menu_bar_->setActiveAction(menu_bar_->actions().first());
  });
}

void MainWindow::AddEntries(QMenu* menu, const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& entry : entries) {
    const QString name = QString::fromStdString(entry.name);
    switch (entry.kind) {
      case MenuEntry::Kind::kMenu: {
        auto* inner = new MenuPopup(QString::fromUtf8(MarkedCaption(entry)), this);
        inner->setObjectName(name);
        menu->addMenu(inner);
        AddEntries(inner, entry.entries);
        break;
      }
      case MenuEntry::Kind::kSeparator:
      case MenuEntry::Kind::kItem: {
        // A separator line may carry a shortcut (MenuPopup draws it bare).
        auto* a = new QAction(QString::fromUtf8(MarkedCaption(entry)), this);
        a->setObjectName(name);
        a->setSeparator(entry.kind == MenuEntry::Kind::kSeparator);
        a->setCheckable(entry.checkable);
        if (entry.shortcut) a->setShortcut(SequenceOf(*entry.shortcut));
        menu->addAction(a);
        if (entry.command != MenuCommand::kNone) {
          connect(a, &QAction::triggered, this, [this, &entry] { model_.Choose(entry); });
          items_.emplace_back(a, &entry);
        }
        break;
      }
    }
  }
}

}  // namespace sobesednik
