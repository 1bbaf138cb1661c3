// StatusBar: the window's status bar (`StatusBar1`) of three sunken panels,
// 150 and 280 pixels wide, the third taking the rest.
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

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::array<QLabel*, kPanels> panels_{};
};

}  // namespace sobesednik
