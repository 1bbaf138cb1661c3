// MainWindow: building the window, its controls, menu bar and timers.
#include "window/qt/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>

#include "engine/typed_phrase.h"
#include "window/qt/centre_on_screen.h"
#include "window/qt/context_menus.h"
#include "window/qt/control_font.h"
#include "window/qt/dialogue_view_widget.h"
#include "window/qt/error_boxes.h"
#include "window/qt/menu_popup.h"
#include "window/qt/status_bar.h"
#include "window/qt/typed_phrase_validator.h"

namespace sobesednik {
namespace {

const QColor kGrayText(128, 128, 128);  // the caption of a disabled button
// The shared silver from the layouts, used for the window, the dialogue view and the input field's
// background.
const QColor kSilverColour(kSilver.r, kSilver.g, kSilver.b);
// The field stops taking characters at the longest phrase the engine accepts; QLineEdit wants an
// int length.
constexpr int kInputMaxLength = static_cast<int>(kLongestTypedPhrase);

// Gives `widget` the application's own colour for `role`, so that it keeps it
// whatever colour the window around it takes.
void KeepOwnColour(QWidget* widget, QPalette::ColorRole role) {
  QPalette p = widget->palette();
  // A role set on the widget itself is not replaced when the window's palette changes later, so
  // SetWindowColour leaves this role at the application's colour.
  p.setColor(role, QApplication::palette().color(role));
  widget->setPalette(p);
}

// A flat button draws its caption in the window's text colour until the
// pointer raises it; disabled, both are grey, readable on any window colour
// but grey itself.
void GreyWhenDisabled(QPalette& palette) {
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, kGrayText);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, kGrayText);
}

}  // namespace

// The flags leave only a title and a close box, with no minimise or maximise, and ask for a
// fixed-size frame on Windows.
MainWindow::MainWindow(MainWindowModel& model, ErrorBoxes& boxes, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      model_(model),
      boxes_(boxes) {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(QString::fromUtf8(kMainWindowTitle));
  QPalette p = palette();
  p.setColor(QPalette::Window, kSilverColour);
  setPalette(p);
  setAutoFillBackground(true);
  // The forbidden cursor is the window's default; only the input (I-beam), the two buttons
  // (pointing hand) and the status bar (what's-this) set another.
  setCursor(Qt::ForbiddenCursor);
  setFont(ControlFont());

  // The menus come first because KeepOwnColour needs menu_bar_ to exist.
  createMenus();
  KeepOwnColour(menu_bar_, QPalette::Window);
  KeepOwnColour(menu_bar_, QPalette::Button);
  // The order matters: the status bar is a child of client_, which createControls makes, and the
  // timers must exist before ShowModel arms them.
  createControls();
  createStatusBar();
  createTimers();

  // The client area starts below the menu bar's hinted height: a menu bar 20 high puts client_ at
  // y 20 and makes the window 20 taller than kClientSize.
  const int menu_height = menu_bar_->sizeHint().height();
  client_->setGeometry(0, menu_height, kClientSize.width(), kClientSize.height());
  setFixedSize(kClientSize.width(), menu_height + kClientSize.height());

  // The model is wired only once every widget exists; ShowModel then shows everything, since
  // shown_ is still empty.
  model_.SetLinesViewer(dialogue_view_);
  model_.SetChangeFunction([this] { ShowModel(); });
  // The connection is kept so that the destructor can cut it before any other teardown.
  focus_watch_ = connect(qApp, &QApplication::focusChanged, this,
                         [this] { model_.FocusChanged(FocusedControl()); });
  ShowModel();
}

MainWindow::~MainWindow() {
  // Closing the window while it is destroyed moves the focus; the model must
  // not hear of it, nor show anything in the widgets going away.
  disconnect(focus_watch_);
  model_.SetChangeFunction(nullptr);
  model_.SetLinesViewer(nullptr);
}

void MainWindow::Lay(QWidget* widget, MainControl control) {
  const ControlLayout& layout = LayoutOf(control);
  widget->setObjectName(QString::fromLatin1(layout.name));
  widget->setGeometry(layout.box.x, layout.box.y, layout.box.width, layout.box.height);
  // An empty tooltip or accessible name in the layout means the widget gets none.
  if (*layout.tooltip != '\0') {
    widget->setToolTip(QString::fromUtf8(layout.tooltip));
    // The tooltip doubles as the accessible description.
    widget->setAccessibleDescription(QString::fromUtf8(layout.tooltip));
  }
  if (*layout.accessible_name != '\0') {
    widget->setAccessibleName(QString::fromUtf8(layout.accessible_name));
  }
  switch (layout.focus) {
    case FocusPolicy::kNone:
      widget->setFocusPolicy(Qt::NoFocus);
      break;
    case FocusPolicy::kClick:
      widget->setFocusPolicy(Qt::ClickFocus);
      break;
    case FocusPolicy::kTab:
      widget->setFocusPolicy(Qt::TabFocus);
      break;
    case FocusPolicy::kAlways:
      widget->setFocusPolicy(Qt::StrongFocus);
      break;
  }
  // Keys on a control that takes the focus go to the window's key table.
  if (layout.focus != FocusPolicy::kNone) widget->installEventFilter(this);
}

void MainWindow::createControls() {
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("client"));
  client_->setCursor(Qt::ForbiddenCursor);

  // The two frames are tab strips without tabs: bare raised panels in the
  // window's own colour.
  view_frame_ = new QFrame(client_);
  // Each layout box is relative to the widget's parent: the frames sit in client_, the view and
  // the input row inside their frames.
  Lay(view_frame_, MainControl::kViewFrame);
  view_frame_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  view_frame_->setCursor(Qt::ForbiddenCursor);

  // The widget draws the model's dialogue view, and its lines reach it through SetLinesViewer in
  // the constructor.
  dialogue_view_ = new DialogueViewWidget(model_.dialogue_view(), view_frame_);
  Lay(dialogue_view_, MainControl::kDialogueView);
  dialogue_view_->SetBackground(kSilverColour);
  dialogue_view_->viewport()->setCursor(Qt::ForbiddenCursor);
  dialogue_view_->setCursor(Qt::ForbiddenCursor);
  UseViewContextMenu(dialogue_view_);

  input_frame_ = new QFrame(client_);
  Lay(input_frame_, MainControl::kInputFrame);
  input_frame_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  input_frame_->setCursor(Qt::ForbiddenCursor);

  input_ = new QLineEdit(input_frame_);
  Lay(input_, MainControl::kInput);
  input_->setMaxLength(kInputMaxLength);
  // The validator is parented to the field and goes with it.
  input_->setValidator(new TypedPhraseValidator(input_));
  input_->setCursor(Qt::IBeamCursor);
  QPalette input_palette = input_->palette();
  input_palette.setColor(QPalette::Base, kSilverColour);
  input_palette.setColor(QPalette::Text, Qt::black);
  input_->setPalette(input_palette);
  UseInputContextMenu(input_);
  // This fires for typed text and for input_->clear() alike, so a requested clear also reaches the
  // model.
  connect(input_, &QLineEdit::textChanged, this,
          [this](const QString& text) { model_.InputChanged(text.toStdString()); });

  undo_button_ = new QToolButton(input_frame_);
  Lay(undo_button_, MainControl::kUndoButton);
  undo_button_->setAutoRaise(true);
  undo_button_->setText(QString::fromUtf8(LayoutOf(MainControl::kUndoButton).caption));
  QPalette undo_palette = undo_button_->palette();
  // The undo caption is black whether the window is active or not, so it does not follow the
  // window's text colour.
  undo_palette.setColor(QPalette::Active, QPalette::ButtonText, Qt::black);
  undo_palette.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::black);
  undo_palette.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
  undo_palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
  GreyWhenDisabled(undo_palette);
  undo_button_->setPalette(undo_palette);
  undo_button_->setCursor(Qt::PointingHandCursor);
  connect(undo_button_, &QToolButton::clicked, this, [this] { model_.UndoLastLine(); });

  say_button_ = new QToolButton(input_frame_);
  Lay(say_button_, MainControl::kSayButton);
  say_button_->setAutoRaise(true);
  say_button_->setText(QString::fromUtf8(LayoutOf(MainControl::kSayButton).caption));
  say_button_->setCursor(Qt::PointingHandCursor);
  QPalette say_palette = say_button_->palette();
  // The say button keeps its default enabled colours; only its disabled captions are made grey.
  GreyWhenDisabled(say_palette);
  say_button_->setPalette(say_palette);
  connect(say_button_, &QToolButton::clicked, this, [this] { model_.Say(); });
}

void MainWindow::createStatusBar() {
  status_bar_ = new StatusBar(client_);
  Lay(status_bar_, MainControl::kStatusBar);
  status_bar_->setAutoFillBackground(true);
  KeepOwnColour(status_bar_, QPalette::Window);
  status_bar_->setCursor(Qt::WhatsThisCursor);
}

void MainWindow::createTimers() {
  // Both tables are indexed by the MainTimer value, so their order must follow that enum; kNames
  // gives the names the tests look for.
  static constexpr const char* kNames[kMainTimers] = {"refreshTimer",        "idleCountTimer",
                                                      "startupLoadTimer",    "farewellShrinkTimer",
                                                      "viewBackgroundTimer", "exchangeTickTimer"};
  static constexpr void (MainWindow::*kTicks[kMainTimers])() = {
      &MainWindow::RefreshTick,        &MainWindow::IdleCountTick,
      &MainWindow::StartupLoadTick,    &MainWindow::FarewellShrinkTick,
      &MainWindow::ViewBackgroundTick, &MainWindow::ExchangeTick};
  for (int i = 0; i < kMainTimers; ++i) {
    auto* timer = new QTimer(this);
    timer->setObjectName(QString::fromLatin1(kNames[i]));
    // Single-shot, because ArmTimers starts each timer again for the next moment the model gives.
    timer->setSingleShot(true);
    // The idle count needs no precision; the others are due to the millisecond.
    timer->setTimerType(static_cast<MainTimer>(i) == MainTimer::kIdleCount ? Qt::CoarseTimer
                                                                           : Qt::PreciseTimer);
    // Each tick slot makes one model call; the model's change function then re-arms the timers.
    connect(timer, &QTimer::timeout, this, kTicks[i]);
    timers_[i] = timer;
  }
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Centring happens on the first show only, so later shows keep wherever the window was moved or
  // placed.
  if (!centred_) {
    centred_ = true;
    CentreOnScreen(this);
  }
  // The model learns the focus as soon as the window appears, before any focusChanged signal.
  model_.FocusChanged(FocusedControl());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The menu bar is not in a layout, so it is stretched by hand to the full width whenever the
  // window's size changes.
  menu_bar_->setGeometry(0, 0, width(), menu_bar_->sizeHint().height());
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Activating or deactivating the window changes which control counts as focused without a
  // focusChanged signal for this window.
  if (event->type() == QEvent::ActivationChange) model_.FocusChanged(FocusedControl());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The close box ends the program at once, without a log block.
  event->accept();
  // Whoever listens to closed ends the program.
  emit closed();
}

}  // namespace sobesednik
