// ExchangeEditor: building the exchange editor and showing its model.
#include "window/qt/exchange_editor.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "window/layouts.h"
#include "window/qt/centre_on_screen.h"
#include "window/qt/control_font.h"
#include "window/qt/cp1251_validator.h"
#include "window/qt/interval_field.h"

namespace sobesednik {
namespace {

// A field of the editor: the platform's highlight-text colour (the colour of
// text on a selection) as its background.
void GiveFieldBackground(QWidget* field) {
  // The field's own palette is copied and only its Base role changed, so its text colour and other
  // roles stay as they were.
  QPalette p = field->palette();
  p.setColor(QPalette::Base, QApplication::palette().color(QPalette::HighlightedText));
  field->setPalette(p);
}

// Gives `widget` the name, place and accessible name the layout has for
// `control`.
void Lay(QWidget* widget, EditorControl control) {
  // The object name is read as Latin-1 and the accessible name as UTF-8; an empty accessible name
  // is not set, so the widget keeps Qt's own.
  const ControlLayout& layout = LayoutOf(control);
  widget->setObjectName(QString::fromLatin1(layout.name));
  widget->setGeometry(layout.box.x, layout.box.y, layout.box.width, layout.box.height);
  if (*layout.accessible_name != '\0') {
    widget->setAccessibleName(QString::fromUtf8(layout.accessible_name));
  }
}

// Captions in the layout table are UTF-8.
QString CaptionOf(EditorControl control) { return QString::fromUtf8(LayoutOf(control).caption); }

}  // namespace

// A top-level window with no frame, at a fixed size, in the button colour and the control font.
ExchangeEditor::ExchangeEditor(ExchangeEditorModel& model, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), model_(model) {
  setObjectName(QStringLiteral("exchangeEditor"));
  // The caption names the window to the window system; with no border it is
  // never drawn.
  setWindowTitle(QString::fromUtf8(kEditorTitle));
  QPalette p = palette();
  p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
  setPalette(p);
  // Without this the Window colour set above would not be painted behind the controls.
  setAutoFillBackground(true);
  setFont(ControlFont());
  setFixedSize(kClientSize);

  // The controls and the timer exist before the change function is set, since ShowModel uses
  // path_, interval_ and focus_return_timer_ as soon as the model calls it.
  createControls();
  focus_return_timer_ = new QTimer(this);
  focus_return_timer_->setObjectName(QStringLiteral("focusReturnTimer"));
  focus_return_timer_->setSingleShot(true);
  connect(focus_return_timer_, &QTimer::timeout, this, &ExchangeEditor::FocusReturnTick);
  model_.SetChangeFunction([this] { ShowModel(); });
}

// The model can outlive the editor, so it must stop calling ShowModel on it.
ExchangeEditor::~ExchangeEditor() { model_.SetChangeFunction(nullptr); }

void ExchangeEditor::createControls() {
  // Made first, so every later control stacks above it; mouse events pass through it to them.
  bevel_ = new QFrame(this);
  Lay(bevel_, EditorControl::kBevel);
  bevel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  bevel_->setAttribute(Qt::WA_TransparentForMouseEvents);

  path_box_ = new QGroupBox(CaptionOf(EditorControl::kPathBox), this);
  Lay(path_box_, EditorControl::kPathBox);
  // The field starts with the model's path, and the connection is made after that, so the initial
  // text is not reported as an edit.
  path_ = new QLineEdit(QString::fromStdString(model_.state().path), path_box_);
  Lay(path_, EditorControl::kPathField);
  path_->setValidator(new Cp1251Validator(path_));
  GiveFieldBackground(path_);
  connect(path_, &QLineEdit::textChanged, this,
          [this](const QString& text) { model_.PathEdited(text.toStdString()); });

  interval_box_ = new QGroupBox(CaptionOf(EditorControl::kIntervalBox), this);
  Lay(interval_box_, EditorControl::kIntervalBox);
  interval_ = new IntervalField(interval_box_);
  Lay(interval_, EditorControl::kIntervalField);
  GiveFieldBackground(interval_);
  connect(interval_, &IntervalField::textChanged, this,
          [this](const QString& text) { model_.IntervalEdited(text.toStdString()); });

  ok_button_ = new QPushButton(CaptionOf(EditorControl::kOkButton), this);
  Lay(ok_button_, EditorControl::kOkButton);
  connect(ok_button_, &QPushButton::clicked, this, [this] { model_.EndEditing(); });
  cancel_button_ = new QPushButton(CaptionOf(EditorControl::kCancelButton), this);
  Lay(cancel_button_, EditorControl::kCancelButton);
  // Both buttons end the editing the same way; what becomes of the edits is the model's affair.
  connect(cancel_button_, &QPushButton::clicked, this, [this] { model_.EndEditing(); });

  // Maps a control of the tab order to its widget; controls that take no focus give null.
  auto widget_of = [this](EditorControl control) -> QWidget* {
    switch (control) {
      case EditorControl::kPathField:
        return path_;
      case EditorControl::kIntervalField:
        return interval_;
      case EditorControl::kOkButton:
        return ok_button_;
      case EditorControl::kCancelButton:
        return cancel_button_;
      default:
        return nullptr;
    }
  };
  // Chains neighbours pairwise: for the order A, B, C this calls setTabOrder(A, B) then
  // setTabOrder(B, C); an order of fewer than two makes no call.
  for (size_t i = 0; i + 1 < kEditorTabOrder.size(); ++i) {
    setTabOrder(widget_of(kEditorTabOrder[i]), widget_of(kEditorTabOrder[i + 1]));
  }
}

void ExchangeEditor::FocusReturnTick() { model_.FocusReturnTick(); }

void ExchangeEditor::ShowModel() {
  const ExchangeEditorRequests requests = model_.TakeRequests();
  if (requests.show_and_activate) {
    show();
    raise();
    activateWindow();
  }
  // The window is raised and activated before the field takes the focus, so the keyboard goes to
  // the field at once.
  if (requests.focus) {
    raise();
    activateWindow();
    QWidget* field = *requests.focus == EditorField::kPath ? static_cast<QWidget*>(path_)
                                                           : static_cast<QWidget*>(interval_);
    field->setFocus(Qt::OtherFocusReason);
  }
  // The timer is restarted only when it is idle or its due time has moved, so repeated changes
  // with the same due time do not push the tick back; a due time of 500 ms left alone, one moved
  // to 700 ms restarts with TimeUntilDue.
  const std::optional<std::chrono::milliseconds> due = model_.NextDue();
  if (!due) {
    focus_return_timer_->stop();
  } else if (!focus_return_timer_->isActive() || armed_for_ != due) {
    focus_return_timer_->start(model_.TimeUntilDue());
  }
  // Kept even when empty, so the next call compares against what is armed now.
  armed_for_ = due;
}

void ExchangeEditor::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Centred only on the first show, once its frame is known; later shows leave it where it stands.
  if (!centred_) {
    centred_ = true;
    CentreOnScreen(this);
  }
}

}  // namespace sobesednik
