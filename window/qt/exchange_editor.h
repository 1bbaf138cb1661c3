// ExchangeEditor: the exchange editor ("Редактор"), a small borderless
// window with the exchange path and the exchange interval; a Qt view of
// ExchangeEditorModel.
//
// Each edit and button is one call to the model; after every change of the
// model the window carries out its requests (shown, the focus returned to a
// field) and arms its focus-return timer for the moment the model says.
#pragma once

#include <QSize>
#include <QWidget>

#include "window/exchange_editor_model.h"
#include "window/layouts.h"

class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace sobesednik {

class IntervalField;

class ExchangeEditor : public QWidget {
  Q_OBJECT

 public:
  // A hidden editor over `model`, which must outlive the window.
  explicit ExchangeEditor(ExchangeEditorModel& model, QWidget* parent = nullptr);
  ~ExchangeEditor() override;

  static constexpr QSize kClientSize{kEditorClientSize.width, kEditorClientSize.height};

  ExchangeEditorModel& model() { return model_; }

 public slots:
  // The focus-return timer's tick: one model call.
  void FocusReturnTick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void createControls();
  // Carries out the model's requests and arms the focus-return timer.
  void ShowModel();

  ExchangeEditorModel& model_;
  bool centred_ = false;

  QFrame* bevel_ = nullptr;
  QGroupBox* path_box_ = nullptr;
  QLineEdit* path_ = nullptr;
  QGroupBox* interval_box_ = nullptr;
  IntervalField* interval_ = nullptr;
  QPushButton* ok_button_ = nullptr;
  QPushButton* cancel_button_ = nullptr;
  QTimer* focus_return_timer_ = nullptr;
  std::optional<std::chrono::milliseconds> armed_for_;
};

}  // namespace sobesednik
