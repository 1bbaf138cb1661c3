// Context menus: the standard menu, in its owner's font, popped up.
#include "window/qt/context_menus.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

namespace sobesednik {
namespace {

// Shows `menu` at `global` in the font of `owner`; it deletes itself once
// closed.
void PopUp(QMenu* menu, const QWidget* owner, const QPoint& global) {
  menu->setFont(owner->font());
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(global);
}

// The entry's caption without the key Qt writes after a tab.
void HideKey(QAction* entry) {
  QString text = entry->text();
  if (const qsizetype tab = text.indexOf(u'\t'); tab >= 0) text.truncate(tab);
  entry->setText(text);
  entry->setShortcut(QKeySequence());
}

}  // namespace

void UseInputContextMenu(QLineEdit* field) {
  field->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(field, &QWidget::customContextMenuRequested, field, [field](const QPoint& pos) {
    QMenu* menu = field->createStandardContextMenu();
    // The entry is known by its caption, in whatever language Qt speaks.
    const QString undo = QCoreApplication::translate("QLineEdit", "&Undo");
    for (QAction* entry : menu->actions()) {
      if (entry->text() == undo || entry->text().startsWith(undo + u'\t')) HideKey(entry);
    }
    PopUp(menu, field, field->mapToGlobal(pos));
  });
}

void UseViewContextMenu(QPlainTextEdit* view) {
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position is the viewport's, as the view's own menu takes it.
  QObject::connect(view, &QWidget::customContextMenuRequested, view, [view](const QPoint& pos) {
    PopUp(view->createStandardContextMenu(pos), view, view->viewport()->mapToGlobal(pos));
  });
}

}  // namespace sobesednik
