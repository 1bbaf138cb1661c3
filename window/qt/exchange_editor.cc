// ExchangeEditor: building the exchange editor and showing its model.
#include "window/qt/exchange_editor.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "window/qt/centre_on_screen.h"
#include "window/qt/control_font.h"
#include "window/qt/cp1251_validator.h"
#include "window/qt/interval_field.h"

namespace sobesednik {
namespace {

// A field of the editor: the platform's highlight-text colour (the colour of
// text on a selection) as its background.
void GiveFieldBackground(QWidget* field) {
  QPalette p = field->palette();
  p.setColor(QPalette::Base, QApplication::palette().color(QPalette::HighlightedText));
  field->setPalette(p);
}

}  // namespace

ExchangeEditor::ExchangeEditor(ExchangeEditorModel& model, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), model_(model) {
  setObjectName(QStringLiteral("exchangeEditor"));
  // The caption names the window to the window system; with no border it is
  // never drawn.
  setWindowTitle(QStringLiteral("Редактор"));
  QPalette p = palette();
  p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
  setPalette(p);
  setAutoFillBackground(true);
  setFont(ControlFont());
  setFixedSize(kClientSize);

  createControls();
  focus_return_timer_ = new QTimer(this);
  focus_return_timer_->setObjectName(QStringLiteral("focusReturnTimer"));
  focus_return_timer_->setSingleShot(true);
  connect(focus_return_timer_, &QTimer::timeout, this, &ExchangeEditor::FocusReturnTick);
  model_.SetChangeFunction([this] { ShowModel(); });
}

ExchangeEditor::~ExchangeEditor() { model_.SetChangeFunction(nullptr); }

void ExchangeEditor::createControls() {
  bevel_ = new QFrame(this);
  bevel_->setObjectName(QStringLiteral("bevel"));
  bevel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  bevel_->setGeometry(0, 0, kClientSize.width(), kClientSize.height());
  bevel_->setAttribute(Qt::WA_TransparentForMouseEvents);

  path_box_ = new QGroupBox(QStringLiteral("Путь файла:"), this);
  path_box_->setObjectName(QStringLiteral("pathBox"));
  path_box_->setGeometry(8, 8, 185, 57);
  path_ = new QLineEdit(QString::fromStdString(model_.state().path), path_box_);
  path_->setObjectName(QStringLiteral("path"));
  path_->setGeometry(8, 24, 169, 21);
  path_->setValidator(new Cp1251Validator(path_));
  GiveFieldBackground(path_);
  connect(path_, &QLineEdit::textChanged, this,
          [this](const QString& text) { model_.PathEdited(text.toStdString()); });

  interval_box_ = new QGroupBox(QStringLiteral("Интервал (сек.):"), this);
  interval_box_->setObjectName(QStringLiteral("intervalBox"));
  interval_box_->setGeometry(200, 8, 97, 57);
  interval_ = new IntervalField(interval_box_);
  interval_->setObjectName(QStringLiteral("interval"));
  interval_->setGeometry(8, 24, 81, 22);
  GiveFieldBackground(interval_);
  connect(interval_, &IntervalField::textChanged, this,
          [this](const QString& text) { model_.IntervalEdited(text.toStdString()); });

  ok_button_ = new QPushButton(QStringLiteral("Хорошо"), this);
  ok_button_->setObjectName(QStringLiteral("ok"));
  ok_button_->setGeometry(72, 72, 75, 25);
  connect(ok_button_, &QPushButton::clicked, this, [this] { model_.EndEditing(); });
  cancel_button_ = new QPushButton(QStringLiteral("Отмена"), this);
  cancel_button_->setObjectName(QStringLiteral("cancel"));
  cancel_button_->setGeometry(157, 72, 75, 25);
  connect(cancel_button_, &QPushButton::clicked, this, [this] { model_.EndEditing(); });

  setTabOrder(path_, interval_);
  setTabOrder(interval_, ok_button_);
  setTabOrder(ok_button_, cancel_button_);
}

void ExchangeEditor::FocusReturnTick() { model_.FocusReturnTick(); }

void ExchangeEditor::ShowModel() {
  const ExchangeEditorRequests requests = model_.TakeRequests();
  if (requests.show_and_activate) {
    show();
    raise();
    activateWindow();
  }
  if (requests.focus) {
    raise();
    activateWindow();
    QWidget* field = *requests.focus == EditorField::kPath ? static_cast<QWidget*>(path_)
                                                           : static_cast<QWidget*>(interval_);
    field->setFocus(Qt::OtherFocusReason);
  }
  const std::optional<std::chrono::milliseconds> due = model_.NextDue();
  if (!due) {
    focus_return_timer_->stop();
  } else if (!focus_return_timer_->isActive() || armed_for_ != due) {
    focus_return_timer_->start(model_.TimeUntilDue());
  }
  armed_for_ = due;
}

void ExchangeEditor::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!centred_) {
    centred_ = true;
    CentreOnScreen(this);
  }
}

}  // namespace sobesednik
