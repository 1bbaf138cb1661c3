// StatusBar: three labels laid out by hand at their fixed widths.
#include "window/qt/status_bar.h"

#include <QHelpEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QToolTip>

#include "window/layouts.h"

namespace sobesednik {
namespace {

constexpr int kGap = 2;  // between two panels

}  // namespace

StatusBar::StatusBar(QWidget* parent) : QFrame(parent) {
  for (int i = 0; i < kPanels; ++i) {
    QLabel*& panel = panels_[static_cast<size_t>(i)];
    panel = new QLabel(this);
    panel->setAccessibleName(QString::fromUtf8(kStatusPanelNames[static_cast<size_t>(i)]));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setIndent(2);
    // Let the help pointer and the hint of the bar show over the panels too.
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
}

void StatusBar::SetPanelText(int index, const QString& text) { panels_.at(index)->setText(text); }

QString StatusBar::PanelText(int index) const { return panels_.at(index)->text(); }

QString StatusBar::ToolTipAt(const QPoint& pos) const {
  for (const QLabel* panel : panels_) {
    if (panel->geometry().contains(pos) && panel->sizeHint().width() > panel->width()) {
      return panel->text();
    }
  }
  return toolTip();
}

bool StatusBar::event(QEvent* event) {
  // The panels let the pointer through to the bar, so the bar answers for them.
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = ToolTipAt(help->pos());
    if (tip.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), tip, this);
    }
    return true;
  }
  return QFrame::event(event);
}

void StatusBar::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  const int top = 2;
  const int height = std::max(0, event->size().height() - top);
  int left = 0;
  for (int i = 0; i < kPanels; ++i) {
    const int width = i < kPanels - 1 ? kStatusPanelWidths[static_cast<size_t>(i)]
                                      : std::max(0, event->size().width() - left);
    panels_[i]->setGeometry(left, top, width, height);
    left += width + kGap;
  }
}

}  // namespace sobesednik
