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
const QColor kSilverColour(kSilver.r, kSilver.g, kSilver.b);
constexpr int kStatusBarHeight = 19;
constexpr int kInputMaxLength = static_cast<int>(kLongestTypedPhrase);

// Gives `widget` the application's own colour for `role`, so that it keeps it
// whatever colour the window around it takes.
void KeepOwnColour(QWidget* widget, QPalette::ColorRole role) {
  QPalette p = widget->palette();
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

MainWindow::MainWindow(MainWindowModel& model, ErrorBoxes& boxes, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      model_(model),
      boxes_(boxes) {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(QStringLiteral("Разработчик: Трумлин Дорнел. v1.45"));
  QPalette p = palette();
  p.setColor(QPalette::Window, kSilverColour);
  setPalette(p);
  setAutoFillBackground(true);
  setCursor(Qt::ForbiddenCursor);
  setFont(ControlFont());

  createActions();
  createMenus();
  createControls();
  createStatusBar();
  createTimers();

  const int menu_height = menu_bar_->sizeHint().height();
  client_->setGeometry(0, menu_height, kClientSize.width(), kClientSize.height());
  setFixedSize(kClientSize.width(), menu_height + kClientSize.height());

  model_.SetLinesViewer(dialogue_view_);
  model_.SetChangeFunction([this] { ShowModel(); });
  focus_watch_ =
      connect(qApp, &QApplication::focusChanged, this, [this] { model_.FocusChanged(); });
  ShowModel();
}

MainWindow::~MainWindow() {
  // Closing the window while it is destroyed moves the focus; the model must
  // not hear of it, nor show anything in the widgets going away.
  disconnect(focus_watch_);
  model_.SetChangeFunction(nullptr);
  model_.SetLinesViewer(nullptr);
}

void MainWindow::createControls() {
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("client"));
  client_->setCursor(Qt::ForbiddenCursor);

  // The two frames are tab strips without tabs: bare raised panels in the
  // window's own colour.
  view_frame_ = new QFrame(client_);
  view_frame_->setObjectName(QStringLiteral("viewFrame"));
  view_frame_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  view_frame_->setGeometry(0, 0, 588, 313);
  view_frame_->setCursor(Qt::ForbiddenCursor);

  dialogue_view_ = new DialogueViewWidget(model_.dialogue_view(), view_frame_);
  dialogue_view_->setObjectName(QStringLiteral("dialogueView"));
  dialogue_view_->setGeometry(3, 5, 581, 305);
  dialogue_view_->SetBackground(kSilverColour);
  dialogue_view_->setToolTip(QStringLiteral("Поле для отображения диалога"));
  dialogue_view_->viewport()->setCursor(Qt::ForbiddenCursor);
  dialogue_view_->setCursor(Qt::ForbiddenCursor);
  dialogue_view_->setFocusPolicy(Qt::ClickFocus);
  UseViewContextMenu(dialogue_view_);

  input_frame_ = new QFrame(client_);
  input_frame_->setObjectName(QStringLiteral("inputFrame"));
  input_frame_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  input_frame_->setGeometry(0, 312, 585, 30);
  input_frame_->setCursor(Qt::ForbiddenCursor);

  input_ = new QLineEdit(input_frame_);
  input_->setObjectName(QStringLiteral("input"));
  input_->setGeometry(3, 5, 462, 21);
  input_->setMaxLength(kInputMaxLength);
  input_->setValidator(new TypedPhraseValidator(input_));
  input_->setToolTip(QStringLiteral("Поле для ввода фразы пользователя"));
  input_->setCursor(Qt::IBeamCursor);
  QPalette input_palette = input_->palette();
  input_palette.setColor(QPalette::Base, kSilverColour);
  input_palette.setColor(QPalette::Text, Qt::black);
  input_->setPalette(input_palette);
  input_->installEventFilter(this);
  UseInputContextMenu(input_);
  connect(input_, &QLineEdit::textChanged, this,
          [this](const QString& text) { model_.InputChanged(text.toStdString()); });

  undo_button_ = new QToolButton(input_frame_);
  undo_button_->setObjectName(QStringLiteral("undo"));
  undo_button_->setGeometry(466, 5, 27, 22);
  undo_button_->setAutoRaise(true);
  undo_button_->setText(QStringLiteral("<"));
  QPalette undo_palette = undo_button_->palette();
  undo_palette.setColor(QPalette::Active, QPalette::ButtonText, Qt::black);
  undo_palette.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::black);
  undo_palette.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
  undo_palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
  GreyWhenDisabled(undo_palette);
  undo_button_->setPalette(undo_palette);
  undo_button_->setToolTip(QStringLiteral("Отмена"));
  undo_button_->setCursor(Qt::PointingHandCursor);
  undo_button_->setFocusPolicy(Qt::NoFocus);
  connect(undo_button_, &QToolButton::clicked, this, [this] { model_.UndoLastLine(); });

  say_button_ = new QToolButton(input_frame_);
  say_button_->setObjectName(QStringLiteral("say"));
  say_button_->setGeometry(493, 5, 89, 22);
  say_button_->setAutoRaise(true);
  say_button_->setText(QStringLiteral("Сказать"));
  say_button_->setToolTip(
      QStringLiteral("Кнопка отправки текста (Альтернатива клавиша: <INSERT>)"));
  say_button_->setCursor(Qt::PointingHandCursor);
  QPalette say_palette = say_button_->palette();
  GreyWhenDisabled(say_palette);
  say_button_->setPalette(say_palette);
  say_button_->setFocusPolicy(Qt::NoFocus);
  connect(say_button_, &QToolButton::clicked, this, [this] { model_.Say(); });
}

void MainWindow::createStatusBar() {
  status_bar_ = new StatusBar(client_);
  status_bar_->setObjectName(QStringLiteral("statusBar"));
  status_bar_->setGeometry(0, kClientSize.height() - kStatusBarHeight, kClientSize.width(),
                           kStatusBarHeight);
  status_bar_->setAutoFillBackground(true);
  KeepOwnColour(status_bar_, QPalette::Window);
  status_bar_->setToolTip(QStringLiteral("Индикатор"));
  status_bar_->setCursor(Qt::WhatsThisCursor);
}

void MainWindow::createActions() {
  auto action = [this](const char* name, const QString& caption) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  new_dialogue_ = action("newDialogue", QStringLiteral("Новый диалог"));
  connect(new_dialogue_, &QAction::triggered, this, [this] { model_.NewDialogue(); });
  exit_ = action("exit", QStringLiteral("Выход"));
  connect(exit_, &QAction::triggered, this, [this] { model_.Exit(); });

  // Two separator lines that carry the hidden shortcuts.
  say_shortcut_ = action("sayShortcut", QString());
  say_shortcut_->setSeparator(true);
  say_shortcut_->setShortcut(QKeySequence(Qt::Key_Insert));
  connect(say_shortcut_, &QAction::triggered, this, [this] { model_.Say(); });
  undo_shortcut_ = action("undoShortcut", QString());
  undo_shortcut_->setSeparator(true);
  undo_shortcut_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  connect(undo_shortcut_, &QAction::triggered, this, [this] { model_.UndoLastLine(); });

  cpu_user_ = action("modeCpuUser", QStringLiteral("Cpu\\User"));
  cpu_user_->setCheckable(true);
  cpu_user_->setChecked(true);
  connect(cpu_user_, &QAction::triggered, this,
          [this] { model_.ChooseMode(DialogueMode::kCpuUser); });
  cpu_cpu_ = action("modeCpuCpu", QStringLiteral("Cpu\\Cpu"));
  cpu_cpu_->setCheckable(true);
  connect(cpu_cpu_, &QAction::triggered, this,
          [this] { model_.ChooseMode(DialogueMode::kCpuCpu); });
  editor_ = action("editor", QStringLiteral("Редактор"));
  connect(editor_, &QAction::triggered, this, [this] { model_.OpenEditor(); });
}

void MainWindow::createMenus() {
  menu_bar_ = new QMenuBar(this);
  menu_bar_->setObjectName(QStringLiteral("menuBar"));
  menu_bar_->setAutoFillBackground(true);
  KeepOwnColour(menu_bar_, QPalette::Window);
  KeepOwnColour(menu_bar_, QPalette::Button);
  menu_bar_->setCursor(Qt::ArrowCursor);

  auto* system = new MenuPopup(QStringLiteral("Система"), this);
  menu_bar_->addMenu(system);
  system->setObjectName(QStringLiteral("systemMenu"));
  system->addAction(new_dialogue_);
  system->addAction(say_shortcut_);
  system->addAction(exit_);

  auto* settings = new MenuPopup(QStringLiteral("Настройки"), this);
  menu_bar_->addMenu(settings);
  settings->setObjectName(QStringLiteral("settingsMenu"));
  settings->addMenu(createViewBackgroundMenu());
  settings->addMenu(createWindowColourMenu());
  settings->addAction(undo_shortcut_);
  auto* text_colours = new MenuPopup(QStringLiteral("Цвет шрифта"), this);
  settings->addMenu(text_colours);
  text_colours->setObjectName(QStringLiteral("textColourMenu"));
  text_colours->addMenu(createTextColourMenu(true));
  text_colours->addMenu(createTextColourMenu(false));
  settings->addSeparator()->setObjectName(QStringLiteral("modeSeparator"));
  auto* modes = new MenuPopup(QStringLiteral("Режим"), this);
  settings->addMenu(modes);
  modes->setObjectName(QStringLiteral("modeMenu"));
  modes->addAction(cpu_user_);
  modes->addAction(cpu_cpu_);
  settings->addAction(editor_);
}

void MainWindow::createTimers() {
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
    timer->setSingleShot(true);
    // The idle count needs no precision; the others are due to the millisecond.
    timer->setTimerType(static_cast<MainTimer>(i) == MainTimer::kIdleCount ? Qt::CoarseTimer
                                                                           : Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, kTicks[i]);
    timers_[i] = timer;
  }
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!centred_) {
    centred_ = true;
    CentreOnScreen(this);
  }
  model_.FocusChanged();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  menu_bar_->setGeometry(0, 0, width(), menu_bar_->sizeHint().height());
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange) model_.FocusChanged();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The close box ends the program at once, without a log block.
  event->accept();
  emit closed();
}

}  // namespace sobesednik
