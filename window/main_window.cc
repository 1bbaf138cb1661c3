// TForm1: building the window, its controls, menu tree and timers.
#include "window/main_window.h"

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
#include "window/centre_on_screen.h"
#include "window/context_menus.h"
#include "window/control_font.h"
#include "window/cp1251_validator.h"
#include "window/dialog_view_widget.h"
#include "window/error_reporter.h"
#include "window/menu_popup.h"
#include "window/status_bar.h"

namespace sobesednik {
namespace {

const QColor kGrayText(128, 128, 128);  // the caption of a disabled button
constexpr int kStatusBarHeight = 19;
// Caps the input field at kLongestTypedPhrase characters.
constexpr int kInputMaxLength = static_cast<int>(kLongestTypedPhrase);

// Gives `widget` the application's own colour for `role`, so that it keeps it
// whatever colour the window around it takes.
void KeepOwnColour(QWidget* widget, QPalette::ColorRole role) {
  // Copies the application palette's colour into this widget's own palette for `role`. A later
  // change to the window's colour therefore no longer reaches this role of the widget; other roles
  // still follow the window.
  QPalette p = widget->palette();
  p.setColor(role, QApplication::palette().color(role));
  widget->setPalette(p);
}

// A flat button draws its caption in the window's text colour until the
// pointer raises it; disabled, both are grey, readable on any window colour
// but grey itself.
void GreyWhenDisabled(QPalette& palette) {
  // Only the Disabled colour group changes; the Active and Inactive colours are left as they were.
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, kGrayText);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, kGrayText);
}

// The timer is a child of `parent` and is deleted with it. It is created stopped.
QTimer* MakeTimer(QObject* parent, const char* name, int interval, bool single_shot = false) {
  auto* timer = new QTimer(parent);
  timer->setObjectName(QString::fromLatin1(name));
  timer->setInterval(interval);
  timer->setSingleShot(single_shot);
  // Every timer is precise by default; Timer2 is switched to coarse after creation.
  timer->setTimerType(Qt::PreciseTimer);
  return timer;
}

}  // namespace

// CustomizeWindowHint with only the title and close hints leaves no minimise or maximise buttons.
// MSWindowsFixedSizeDialogHint keeps the Windows frame from being resized.
TForm1::TForm1(Conversation& conversation, ErrorReporter& reporter, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      conversation_(conversation),
      reporter_(reporter) {
  setObjectName(QStringLiteral("TForm1"));
  // This is the same text as kMainWindowTitle in layouts.h, and the two must be changed together.
  setWindowTitle(QStringLiteral("Разработчик: Трумлин Дорнел. v1.45"));
  QPalette p = palette();
  p.setColor(QPalette::Window, kSilver);
  setPalette(p);
  setAutoFillBackground(true);
  // The forbidden cursor is the default over the window; the input field, the buttons, the menu
  // bar and the status bar set their own cursors.
  setCursor(Qt::ForbiddenCursor);
  setFont(ControlFont());

  // The order matters. createMenus adds actions that createActions makes. createControls makes
  // client_, which the status bar is placed in. The timers come last, once RefreshSoon has
  // controls to read.
  createActions();
  createMenus();
  createControls();
  createStatusBar();
  createTimers();

  // The menu bar's height is known only after its menus are added. The client area is placed just
  // below it, and the fixed height is that height plus 361; for example, a 21-pixel bar gives a
  // 587×382 window.
  const int menu_height = MainMenu1->sizeHint().height();
  client_->setGeometry(0, menu_height, kClientSize.width(), kClientSize.height());
  setFixedSize(kClientSize.width(), menu_height + kClientSize.height());

  // A focus change anywhere in the application, not only in this window, queues a refresh. The
  // connection is kept so that the destructor can drop it.
  focus_watch_ = connect(qApp, &QApplication::focusChanged, this, [this] { RefreshSoon(); });
  // FormCreate runs only after every control, action and timer exists.
  FormCreate();
}

TForm1::~TForm1() {
  // Closing the window while it is destroyed moves the focus; this part of
  // the window must not hear of it.
  disconnect(focus_watch_);
}

void TForm1::createControls() {
  // client_ starts below the menu bar, so every geometry set inside it is in the client-area
  // coordinates that kMainLayout uses.
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("client"));
  client_->setCursor(Qt::ForbiddenCursor);

  // The two frames are tab strips without tabs: bare raised panels in the
  // window's own colour.
  TabControl1 = new QFrame(client_);
  TabControl1->setObjectName(QStringLiteral("TabControl1"));
  TabControl1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  // These geometries repeat kMainLayout's rows number for number, so a change to one place must
  // also be made in the other.
  TabControl1->setGeometry(0, 0, 588, 313);
  TabControl1->setCursor(Qt::ForbiddenCursor);

  // The view draws the conversation's dialog view. Every change to its lines refreshes the input
  // state at once through Refresh, not RefreshSoon.
  RichEdit1 = new DialogViewWidget(conversation_.dialog_view(), TabControl1);
  RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
  RichEdit1->setGeometry(3, 5, 581, 305);
  RichEdit1->SetBackground(kSilver);
  RichEdit1->setToolTip(QStringLiteral("Поле для отображения диалога"));
  // The viewport covers the widget's inside and takes its own cursor, so both get the forbidden
  // cursor.
  RichEdit1->viewport()->setCursor(Qt::ForbiddenCursor);
  RichEdit1->setCursor(Qt::ForbiddenCursor);
  // ClickFocus corresponds to FocusPolicy::kClick in the layout table.
  RichEdit1->setFocusPolicy(Qt::ClickFocus);
  UseViewContextMenu(RichEdit1);
  connect(RichEdit1, &DialogViewWidget::linesChanged, this, [this] { Refresh(); });

  TabControl2 = new QFrame(client_);
  TabControl2->setObjectName(QStringLiteral("TabControl2"));
  TabControl2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  TabControl2->setGeometry(0, 312, 585, 30);
  TabControl2->setCursor(Qt::ForbiddenCursor);

  Edit1 = new QLineEdit(TabControl2);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(3, 5, 462, 21);
  Edit1->setMaxLength(kInputMaxLength);
  // The validator is a child of Edit1 and is freed with it. It limits what the field accepts on
  // top of the length cap.
  Edit1->setValidator(new Cp1251Validator(Edit1));
  Edit1->setToolTip(QStringLiteral("Поле для ввода фразы пользователя"));
  Edit1->setCursor(Qt::IBeamCursor);
  QPalette edit_palette = Edit1->palette();
  // A silver base and black text are set on the field itself, so they do not follow the window's
  // own colour.
  edit_palette.setColor(QPalette::Base, kSilver);
  edit_palette.setColor(QPalette::Text, Qt::black);
  Edit1->setPalette(edit_palette);
  // Events for the field pass through TForm1::eventFilter before the field sees them.
  Edit1->installEventFilter(this);
  UseInputContextMenu(Edit1);
  connect(Edit1, &QLineEdit::textChanged, this, [this] { Refresh(); });

  SpeedButton2 = new QToolButton(TabControl2);
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  SpeedButton2->setGeometry(466, 5, 27, 22);
  SpeedButton2->setAutoRaise(true);
  SpeedButton2->setText(QStringLiteral("<"));
  QPalette undo_palette = SpeedButton2->palette();
  // The undo button's caption is black in both the Active and Inactive groups. The say button
  // keeps its palette's own text colours and gets only the grey disabled colours.
  undo_palette.setColor(QPalette::Active, QPalette::ButtonText, Qt::black);
  undo_palette.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::black);
  undo_palette.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
  undo_palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
  GreyWhenDisabled(undo_palette);
  SpeedButton2->setPalette(undo_palette);
  SpeedButton2->setToolTip(QStringLiteral("Отмена"));
  SpeedButton2->setCursor(Qt::PointingHandCursor);
  // With NoFocus, clicking either button leaves the keyboard focus where it was, for example in
  // the input field.
  SpeedButton2->setFocusPolicy(Qt::NoFocus);
  connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);

  SpeedButton1 = new QToolButton(TabControl2);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setGeometry(493, 5, 89, 22);
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->setText(QStringLiteral("Сказать"));
  SpeedButton1->setToolTip(
      QStringLiteral("Кнопка отправки текста (Альтернатива клавиша: <INSERT>)"));
  SpeedButton1->setCursor(Qt::PointingHandCursor);
  QPalette say_palette = SpeedButton1->palette();
  GreyWhenDisabled(say_palette);
  SpeedButton1->setPalette(say_palette);
  SpeedButton1->setFocusPolicy(Qt::NoFocus);
  connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
}

void TForm1::createStatusBar() {
  StatusBar1 = new StatusBar(client_);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  // The bar takes the bottom 19 pixels at full width: y = 361 − 19 = 342, which is just below
  // inputFrame (312 + 30).
  StatusBar1->setGeometry(0, kClientSize.height() - kStatusBarHeight, kClientSize.width(),
                          kStatusBarHeight);
  StatusBar1->setAutoFillBackground(true);
  // With auto-fill on and its Window colour pinned, the bar keeps the application's colour
  // whatever colour the window takes.
  KeepOwnColour(StatusBar1, QPalette::Window);
  StatusBar1->setToolTip(QStringLiteral("Индикатор"));
  StatusBar1->setCursor(Qt::WhatsThisCursor);
  // Fills the third panel with the starting mode before the window is first shown.
  ShowModeAndExchangeError();
}

void TForm1::createActions() {
  // Each action is owned by the window, and its Latin-1 name becomes its object name.
  auto action = [this](const char* name, const QString& caption) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  N2 = action("N2", QStringLiteral("Новый диалог"));
  connect(N2, &QAction::triggered, this, &TForm1::N2Click);
  N4 = action("N4", QStringLiteral("Выход"));
  connect(N4, &QAction::triggered, this, &TForm1::N4Click);

  // Two separator lines that carry the hidden shortcuts.
  N3 = action("N3", QString());
  N3->setSeparator(true);
  // Insert runs N3Click and Ctrl+Z runs N15Click. These separators have empty captions, so they
  // show only as lines.
  N3->setShortcut(QKeySequence(Qt::Key_Insert));
  connect(N3, &QAction::triggered, this, &TForm1::N3Click);
  N15 = action("N15", QString());
  N15->setSeparator(true);
  N15->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  connect(N15, &QAction::triggered, this, &TForm1::N15Click);

  CpuUser1 = action("CpuUser1", QStringLiteral("Cpu\\User"));
  CpuUser1->setCheckable(true);
  // The window starts in Cpu\User mode, with CpuUser1 checked and Cpu31 not. Nothing here groups
  // the two actions as exclusive.
  CpuUser1->setChecked(true);
  connect(CpuUser1, &QAction::triggered, this, &TForm1::CpuUser1Click);
  Cpu31 = action("Cpu31", QStringLiteral("Cpu\\Cpu"));
  Cpu31->setCheckable(true);
  connect(Cpu31, &QAction::triggered, this, &TForm1::Cpu31Click);
  N38 = action("N38", QStringLiteral("Редактор"));
  connect(N38, &QAction::triggered, this, &TForm1::N38Click);
}

void TForm1::createMenus() {
  // The menu bar is a plain child of the window and is not in a layout; resizeEvent sets its width
  // and height.
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  MainMenu1->setAutoFillBackground(true);
  // Both Window and Button are pinned so that the menu bar keeps the application's colours when
  // the window's colour changes.
  KeepOwnColour(MainMenu1, QPalette::Window);
  KeepOwnColour(MainMenu1, QPalette::Button);
  MainMenu1->setCursor(Qt::ArrowCursor);

  // The menus and items are added in the same order as MainMenu() in main_menu.cc: "Система" holds
  // N2, N3 and N4; "Настройки" holds the colour menus, N15, the font colour menu, a separator, the
  // mode menu and N38.
  auto* N1 = new MenuPopup(QStringLiteral("Система"), this);
  MainMenu1->addMenu(N1);
  N1->setObjectName(QStringLiteral("N1"));
  N1->addAction(N2);
  N1->addAction(N3);
  N1->addAction(N4);

  auto* N5 = new MenuPopup(QStringLiteral("Настройки"), this);
  MainMenu1->addMenu(N5);
  N5->setObjectName(QStringLiteral("N5"));
  N5->addMenu(createBackground1Menu());
  N5->addMenu(createBackground2Menu());
  N5->addAction(N15);
  auto* N7 = new MenuPopup(QStringLiteral("Цвет шрифта"), this);
  N5->addMenu(N7);
  N7->setObjectName(QStringLiteral("N7"));
  N7->addMenu(createFontColourMenu(true));
  N7->addMenu(createFontColourMenu(false));
  // addSeparator returns the separator's action, which is named here like the other items.
  N5->addSeparator()->setObjectName(QStringLiteral("N36"));
  auto* N37 = new MenuPopup(QStringLiteral("Режим"), this);
  N5->addMenu(N37);
  N37->setObjectName(QStringLiteral("N37"));
  N37->addAction(CpuUser1);
  N37->addAction(Cpu31);
  N5->addAction(N38);
}

void TForm1::createTimers() {
  // Timer1 is a 1 ms single shot: once started, it runs Timer1Timer a single time from the event
  // loop.
  Timer1 = MakeTimer(this, "Timer1", 1, /*single_shot=*/true);
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
  Timer2 = MakeTimer(this, "Timer2", 1000);
  // The idle remarks tick once per second; a coarse timer may fire a few percent early or late.
  Timer2->setTimerType(Qt::CoarseTimer);
  connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
  // Timer3 repeats every 1 ms until it is stopped. Timer4 and Timer5 are also 1 ms repeating
  // timers, and Timer6 repeats every 3 s.
  Timer3 = MakeTimer(this, "Timer3", 1);
  connect(Timer3, &QTimer::timeout, this, &TForm1::Timer3Timer);
  Timer4 = MakeTimer(this, "Timer4", 1);
  connect(Timer4, &QTimer::timeout, this, &TForm1::Timer4Timer);
  Timer5 = MakeTimer(this, "Timer5", 1);
  connect(Timer5, &QTimer::timeout, this, &TForm1::Timer5Timer);
  Timer6 = MakeTimer(this, "Timer6", 3000);
  connect(Timer6, &QTimer::timeout, this, &TForm1::Timer6Timer);

  // Only Timer2 and Timer3 start with the window; Timers 1, 4, 5 and 6 are not started here.
  Timer2->start();
  Timer3->start();
  // Queues the first input-state refresh.
  RefreshSoon();
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window is centred only on its first show; later shows keep whatever position it then has.
  if (!centred_) {
    centred_ = true;
    CentreOnScreen(this);
  }
  RefreshSoon();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The menu bar spans the window's full width at its preferred height. Because the window has a
  // fixed size, this runs when that size is set.
  MainMenu1->setGeometry(0, 0, width(), MainMenu1->sizeHint().height());
}

void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Gaining or losing the active state queues a refresh.
  if (event->type() == QEvent::ActivationChange) RefreshSoon();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The close box ends the program at once, without a log block.
  event->accept();
  // This is emitted after the close is accepted. Whatever handles closed() ends the program.
  emit closed();
}

}  // namespace sobesednik
