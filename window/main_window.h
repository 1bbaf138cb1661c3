// TForm1: the main window of the conversation.
//
// A dialog view, an input row with "Сказать" and "<", a status bar of three
// panels, the main menu and six timers. The window holds no conversation
// logic: its handlers call the engine (Conversation), show what it returns,
// and hand every failure to the ErrorReporter. Controls, menu items and
// timers carry their names as object names ("Edit1", "N3", "Timer1").
//
// The input-state refresh (Timer1Timer) runs whenever something it reads can
// have changed: the input text, the dialog view's lines, the mode, the focus
// or the window's activation. So the buttons, the two hidden shortcuts and
// the focus follow every change at once, and an idle window does no work.
#pragma once

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include "engine/conversation.h"
#include "exchange/interval.h"
#include "knowledge/status.h"

class QAction;
class QFrame;
class QLineEdit;
class QMenu;
class QMenuBar;
class QTimer;
class QToolButton;

namespace sobesednik {

class DialogViewWidget;
class ErrorReporter;
class StatusBar;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // The window over `conversation`; failures go to `reporter`. Runs
  // FormCreate. Both must outlive the window.
  TForm1(Conversation& conversation, ErrorReporter& reporter, QWidget* parent = nullptr);
  ~TForm1() override;

  // The size of the area below the menu bar.
  static constexpr QSize kClientSize{587, 361};
  // The window's own colour, and the dialog view's "Window" background.
  static inline const QColor kSilver{192, 192, 192};

  // The interval the exchange timer takes at each of its ticks, in ms.
  void SetExchangeInterval(int milliseconds) { exchange_interval_ = milliseconds; }

  // Switches the input-state refresh off (while the exchange editor is open)
  // and on again; switching it on refreshes at once.
  void SetRefreshOn(bool on);
  bool refresh_on() const { return refresh_on_; }

  // The number of farewell steps taken so far.
  int shrink_steps() const { return shrink_steps_; }

 public slots:
  // Start-up and refresh.
  void FormCreate();
  void Timer3Timer();
  void Timer1Timer();
  // The reply turn and the input row.
  void SpeedButton1Click();
  void N3Click();
  void SpeedButton2Click();
  void N15Click();
  void N2Click();
  // Idle remarks.
  void Timer2Timer();
  // "Цвет фона 1": the dialog view's background, applied by Timer5Timer.
  void Window1Click();
  void N8Click();
  void N9Click();
  void Timer5Timer();
  // "Цвет фона 2": the window's own colour.
  void Window4Click();
  void eal1Click();
  void Aqua1Click();
  void Black2Click();
  void N30Click();
  void N32Click();
  void N24Click();
  void N18Click();
  void N25Click();
  void N17Click();
  void N19Click();
  void N26Click();
  void N22Click();
  void Blue2Click();
  void N27Click();
  void N20Click();
  void N28Click();
  void N23Click();
  void N29Click();
  void N31Click();
  // "Цвет шрифта": the colour codes of the user's and the program's lines.
  void Window2Click();
  void Black1Click();
  void White1Click();
  void Yellow1Click();
  void Red1Click();
  void Blue1Click();
  void Window3Click();
  void N10Click();
  void N11Click();
  void N12Click();
  void N13Click();
  void N14Click();
  // Dialogue modes and the exchange tick.
  void CpuUser1Click();
  void Cpu31Click();
  void Timer6Timer();
  // "Редактор": the refresh stops and the exchange editor opens.
  void N38Click();
  // Exit and farewell.
  void N4Click();
  void Timer4Timer();

 signals:
  // The start-up load has finished: the window takes phrases.
  void startupLoadFinished();
  // The window was closed: the program is to end.
  void closed();
  // "Редактор" was chosen: the exchange editor is to open. The refresh stays
  // off until SetRefreshOn(true).
  void editorRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void createControls();
  void createActions();
  void createMenus();
  void createTimers();
  void createStatusBar();
  QMenu* createBackground1Menu();
  QMenu* createBackground2Menu();
  QMenu* createFontColourMenu(bool user);

  // The refresh now, if it is on; RefreshSoon waits for the event loop.
  void Refresh();
  void RefreshSoon();
  // Refresh step: the input field takes the keyboard focus.
  void FocusInput();
  // The hidden item (N3 or N15) whose shortcut is the key of `event`, or null.
  QAction* HiddenShortcutItem(const QEvent* event) const;

  // Puts the check mark on `chosen` alone among `items`.
  static void CheckOnly(QAction* chosen, std::initializer_list<QAction*> items);
  void ChooseBackground1(QAction* item);
  void SetWindowColour(const QColor& colour);
  void ChooseUserColour(QAction* item, uint8_t code);
  void ChooseCpuColour(QAction* item, uint8_t code);

  // The third status panel: the mode, and the exchange's failure while the
  // exchange fails at every tick.
  void ShowModeAndExchangeError();

  // One reply turn on the input field's text: empties the field and starts
  // the farewell as the turn asks. Returns the turn's failure.
  Status ReplyTurn();

  // The exit step: the log block, then the window closes. On failure the
  // window stays and the status is returned.
  Status ExitStep();

  Conversation& conversation_;
  ErrorReporter& reporter_;

  QMenuBar* MainMenu1 = nullptr;
  QWidget* client_ = nullptr;  // everything below the menu bar
  QFrame* TabControl1 = nullptr;
  DialogViewWidget* RichEdit1 = nullptr;
  QFrame* TabControl2 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  StatusBar* StatusBar1 = nullptr;

  // Menu items ("Система", "Настройки" and the items the handlers read).
  QAction* N2 = nullptr;
  QAction* N3 = nullptr;
  QAction* N4 = nullptr;
  QAction* N15 = nullptr;
  QAction* Window1 = nullptr;
  QAction* N8 = nullptr;
  QAction* N9 = nullptr;
  QAction* Window2 = nullptr;
  QAction* Black1 = nullptr;
  QAction* White1 = nullptr;
  QAction* Yellow1 = nullptr;
  QAction* Red1 = nullptr;
  QAction* Blue1 = nullptr;
  QAction* Window3 = nullptr;
  QAction* N10 = nullptr;
  QAction* N11 = nullptr;
  QAction* N12 = nullptr;
  QAction* N13 = nullptr;
  QAction* N14 = nullptr;
  QAction* CpuUser1 = nullptr;
  QAction* Cpu31 = nullptr;
  QAction* N38 = nullptr;

  QTimer* Timer1 = nullptr;  // input-state refresh
  QTimer* Timer2 = nullptr;  // idle remarks
  QTimer* Timer3 = nullptr;  // start-up load
  QTimer* Timer4 = nullptr;  // farewell shrink
  QTimer* Timer5 = nullptr;  // dialog view background
  QTimer* Timer6 = nullptr;  // Cpu\Cpu exchange

  QMetaObject::Connection focus_watch_;  // focus changes anywhere in the program
  bool refresh_on_ = true;
  bool centred_ = false;
  int exchange_interval_ = kInitialExchangeInterval;
  QString exchange_error_;  // the last failure of the exchange, until a tick succeeds
  int shrink_steps_ = 0;
  QPoint farewell_from_pos_;  // where the farewell found the window
  QSize farewell_from_size_;
};

}  // namespace sobesednik
