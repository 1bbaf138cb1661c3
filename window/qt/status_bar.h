// StatusBar: the window's status bar of three sunken panels,
// as wide as the layout says (window/layouts.h), the third taking the rest,
// each named for screen readers. A panel too narrow for
// its text shows what fits, and the whole text as its tooltip; elsewhere the
// bar's tooltip is its own hint.
#pragma once

#include <QFrame>
#include <QString>
#include <array>

class QLabel;

namespace sobesednik {

class StatusBar : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kPanels = 3;

  explicit StatusBar(QWidget* parent = nullptr);

  // Panel `index` (0 to 2) shows `text`.
  void SetPanelText(int index, const QString& text);
  QString PanelText(int index) const;

  // The tooltip at `pos` (in the bar): the whole text of a panel there whose
  // text is cut, else the bar's own hint.
  QString ToolTipAt(const QPoint& pos) const;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::array<QLabel*, kPanels> panels_{};
};

}  // namespace sobesednik
