// The main window on the offscreen platform: start-up, the input-state
// refresh, the hidden shortcuts, undo and new dialogue, the colour menus, the
// exit with its log block, the farewell shrink, and every failure's message.
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QToolTip>
#include <QTranslator>
#include <algorithm>
#include <memory>

#include "tests/window/window_fixture.h"
#include "window/qt_translations.h"
#include "window/window_app.h"

namespace sobesednik {
namespace {

const QColor kSilver(192, 192, 192);

// Creates the window and shows it.
std::unique_ptr<WindowFixture> ShownWindow(const std::function<void(FakeFileSystem&)>& prepare = {},
                                           Boxes boxes = Boxes::kRecorded) {
  auto w = std::make_unique<WindowFixture>(prepare, boxes);
  w->form->show();
  if (!QTest::qWaitForWindowActive(w->form.get())) qWarning("the window did not become active");
  return w;
}

// The program's message boxes that are up now.
QList<QMessageBox*> OpenMessageBoxes() {
  QList<QMessageBox*> boxes;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box != nullptr && box->isVisible()) boxes << box;
  }
  return boxes;
}

// Closes every message box still up after two seconds, so that a box that
// holds up its handler fails the test instead of hanging it.
class BoxWatchdog {
 public:
  BoxWatchdog() {
    timer_.setInterval(2000);
    QObject::connect(&timer_, &QTimer::timeout, [] {
      for (QMessageBox* box : OpenMessageBoxes()) box->reject();
    });
    timer_.start();
  }

 private:
  QTimer timer_;
};

void WaitForStartup(WindowFixture& w) {
  QTRY_VERIFY_WITH_TIMEOUT(!w.Timer("Timer3")->isActive(), 2000);
}

// What a context menu showed: its font and its entries, each with the key
// written after a tab, as the menu draws it.
struct MenuSeen {
  bool opened = false;
  QFont font;
  QStringList entries;
};

// Opens the context menu of `receiver` as a right click does and reads it.
// The menu is read and closed from the event loop, so that a menu running a
// loop of its own is read too.
MenuSeen OpenContextMenu(QWidget* receiver) {
  MenuSeen seen;
  bool done = false;
  QTimer::singleShot(50, [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      seen.opened = true;
      seen.font = menu->font();
      for (const QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        const QString key = a->shortcut().toString(QKeySequence::NativeText);
        seen.entries << (key.isEmpty() ? a->text() : a->text() + u'\t' + key);
      }
      menu->close();
    }
    done = true;
  });
  const QPoint at(5, 5);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, receiver->mapToGlobal(at));
  QApplication::sendEvent(receiver, &event);
  if (!QTest::qWaitFor([&] { return done; })) qWarning("the context menu was not read");
  return seen;
}

// Types `text` key by key, as a keyboard with any layout would: each key
// press carries its character (QTest::keyClicks knows only Latin-1).
void Type(QWidget* widget, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype width = text[i].isHighSurrogate() ? 2 : 1;
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, width), Qt::NoModifier);
    i += width - 1;
  }
}

// Types `text` into the input field and presses Insert.
void Say(WindowFixture& w, const QString& text) {
  Type(w.Edit1(), text);
  QTest::keyClick(w.Edit1(), Qt::Key_Insert);
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void startupShowsFigureAndTakesPhrases();
  void refreshFollowsInputAndView_data();
  void refreshFollowsInputAndView();
  void refreshKeepsFocusInInputAndStopsWhenSwitchedOff();
  void hiddenShortcuts_data();
  void hiddenShortcuts();
  void hiddenShortcutItemsLookLikePlainSeparators_data();
  void hiddenShortcutItemsLookLikePlainSeparators();
  void undoTwiceRestoresTheViewButNotTheTranscript();
  void viewKeepsItsNewestLinesAndUndoWorksOnThem();
  void newDialogueClearsViewTranscriptAndInput();
  void inputFieldTakesOnlyCp1251UpTo255Characters();
  void background1IsAppliedAtTheNextTimer5Tick_data();
  void background1IsAppliedAtTheNextTimer5Tick();
  void background2ColoursTheWindowAtOnce_data();
  void background2ColoursTheWindowAtOnce();
  void fontColoursSetTheCodesOfNewLines_data();
  void fontColoursSetTheCodesOfNewLines();
  void modesSwitchTheExchangeTimer();
  void choosingTheActiveModeAgainKeepsTheExchangeSchedule();
  void exchangeTickAnswersTheExchangeFile();
  void sayInCpuCpuBeforeAnyExchangeStartsTheTalk();
  void cutStatusPanelShowsItsWholeTextAsTooltip();
  void exitAppendsTheLogBlockAndCloses_data();
  void exitAppendsTheLogBlockAndCloses();
  void closeBoxWritesNoLog();
  void farewellShrinksEightyStepsThenExits();
  void failedCreationLeavesCodesUnsetAndFailedLoadRetries();
  void boxesForTicksNeverStack();
  void startupBoxLeavesTheLoadRetrying();
  void exchangeBoxLeavesTheExchangeTicking();
  void idleFailureIsReportedOncePerStreak();
  void exitFailuresKeepTheWindowOpen_data();
  void exitFailuresKeepTheWindowOpen();
  void farewellWhoseExitFailsStopsAfterOneReport();
  void failedTurnKeepsThePhrase();
  void popupMenusUseTheWindowFont();
  void qtTextsAreRussianAndTheFieldsUndoShowsNoKey();
  void programIconIsDrawnInEverySize();
};

void MainWindowTest::startupShowsFigureAndTakesPhrases() {
  auto w = ShownWindow([](FakeFileSystem& fs) {
    PutKnowledgeFile(fs, "Words.Dat", {"Ассоциации", "ЯБЛОКО^Фрукт.;", "ГРУША^Тоже.;"});
  });
  WaitForStartup(*w);
  QCOMPARE(w->StatusBar1()->PanelText(0), QStringLiteral("Загрузка окончена"));
  QCOMPARE(w->StatusBar1()->PanelText(1), QStringLiteral("Загружено фраз выученных программой: 2"));
  QCOMPARE(w->StatusBar1()->PanelText(2), QStringLiteral("Режим Cpu\\User"));
  QVERIFY(!w->Edit1()->isReadOnly());
  QVERIFY(!w->Button("SpeedButton1")->isEnabled());  // the field is empty
  QCOMPARE(w->form->size(), QSize(587, w->form->size().height()));
  QCOMPARE(w->Find<QWidget>("client")->size(), TForm1::kClientSize);
  QCOMPARE(w->form->minimumSize(), w->form->maximumSize());  // not resizable
  QCOMPARE(w->conversation.state().user_colour_code, 2);
  QCOMPARE(w->conversation.state().cpu_colour_code, 3);
  QVERIFY(w->messages.isEmpty());

  Say(*w, QStringLiteral("привет"));
  QCOMPARE(w->Shown(), (QStringList{"Привет.", "Ясно."}));
  QCOMPARE(w->RichEdit1()->LineColour(0), QColor(Qt::black));
  QCOMPARE(w->RichEdit1()->LineColour(1), QColor(Qt::white));
  QCOMPARE(w->Edit1()->text(), QString());
}

void MainWindowTest::refreshFollowsInputAndView_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("lines");
  QTest::addColumn<bool>("say_enabled");
  QTest::addColumn<bool>("undo_enabled");
  QTest::newRow("nothing") << "" << 0 << false << false;
  QTest::newRow("blanks count as text") << "   " << 0 << true << false;
  QTest::newRow("a phrase") << "привет" << 0 << true << false;
  QTest::newRow("a line in the view") << "" << 1 << false << true;
  QTest::newRow("both") << "x" << 3 << true << true;
}

void MainWindowTest::refreshFollowsInputAndView() {
  QFETCH(QString, text);
  QFETCH(int, lines);
  QFETCH(bool, say_enabled);
  QFETCH(bool, undo_enabled);
  auto w = ShownWindow();
  WaitForStartup(*w);
  w->Edit1()->setText(text);
  for (int i = 0; i < lines; ++i) w->conversation.dialog_view().Add("line");
  // Every change is followed at once, before any event is handled.
  QCOMPARE(w->Button("SpeedButton1")->isEnabled(), say_enabled);
  QCOMPARE(w->Item("N3")->isEnabled(), say_enabled);
  QCOMPARE(w->Button("SpeedButton2")->isEnabled(), undo_enabled);
  QCOMPARE(w->Item("N15")->isEnabled(), undo_enabled);
  // And back.
  w->Edit1()->clear();
  w->conversation.NewDialogue();
  QVERIFY(!w->Item("N3")->isEnabled());
  QVERIFY(!w->Item("N15")->isEnabled());
}

void MainWindowTest::refreshKeepsFocusInInputAndStopsWhenSwitchedOff() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  QTRY_VERIFY(w->Edit1()->hasFocus());
  w->RichEdit1()->setFocus();
  QTRY_VERIFY(w->Edit1()->hasFocus());

  // Switched off, the refresh leaves states and focus as they are.
  w->form->SetRefreshOn(false);
  w->Edit1()->setText(QStringLiteral("x"));
  w->RichEdit1()->setFocus();
  QTest::qWait(20);
  QVERIFY(!w->Button("SpeedButton1")->isEnabled());
  QVERIFY(w->RichEdit1()->hasFocus());
  w->form->SetRefreshOn(true);
  QVERIFY(w->Button("SpeedButton1")->isEnabled());
  QVERIFY(w->Edit1()->hasFocus());
}

void MainWindowTest::hiddenShortcuts_data() {
  QTest::addColumn<bool>("input_focused");
  QTest::addColumn<QKeyCombination>("key");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("lines_before");
  QTest::addColumn<int>("lines_after");
  QTest::addColumn<QString>("text_after");
  for (bool focused : {true, false}) {
    const char* where = focused ? "input focused" : "view focused";
    QTest::addRow("%s: Insert answers", where)
        << focused << QKeyCombination(Qt::Key_Insert) << "привет" << 0 << 2 << "";
    QTest::addRow("%s: Insert with no text", where)
        << focused << QKeyCombination(Qt::Key_Insert) << "" << 1 << 1 << "";
    QTest::addRow("%s: Ctrl+Z removes a line", where)
        << focused << (Qt::CTRL | Qt::Key_Z) << "abc" << 2 << 1 << "abc";
    QTest::addRow("%s: Ctrl+Z on an empty view", where)
        << focused << (Qt::CTRL | Qt::Key_Z) << "abc" << 0 << 0 << "abc";
  }
}

void MainWindowTest::hiddenShortcuts() {
  QFETCH(bool, input_focused);
  QFETCH(QKeyCombination, key);
  QFETCH(QString, typed);
  QFETCH(int, lines_before);
  QFETCH(int, lines_after);
  QFETCH(QString, text_after);
  auto w = ShownWindow();
  WaitForStartup(*w);
  for (int i = 0; i < lines_before; ++i) w->conversation.dialog_view().Add("line");
  // Typed, so that the field has something of its own to undo.
  Type(w->Edit1(), typed);
  QWidget* target = w->Edit1();
  if (!input_focused) {
    w->form->SetRefreshOn(false);
    w->RichEdit1()->setFocus();
    target = w->RichEdit1();
    QVERIFY(target->hasFocus());
  }
  QTest::keyClick(target, key.key(), key.keyboardModifiers());
  QCOMPARE(w->conversation.dialog_view().Count(), lines_after);
  QCOMPARE(w->RichEdit1()->LineCount(), lines_after);
  QCOMPARE(w->Edit1()->text(), text_after);
}

void MainWindowTest::hiddenShortcutItemsLookLikePlainSeparators_data() {
  QTest::addColumn<QString>("menu");
  QTest::addColumn<QString>("item");
  QTest::newRow("Insert in Система") << "N1"
                                     << "N3";
  QTest::newRow("Ctrl+Z in Настройки") << "N5"
                                       << "N15";
}

void MainWindowTest::hiddenShortcutItemsLookLikePlainSeparators() {
  QFETCH(QString, menu);
  QFETCH(QString, item);
  auto w = ShownWindow();
  WaitForStartup(*w);
  // N36 of "Настройки" is a plain separator, with no shortcut.
  QMenu* settings = w->Find<QMenu>("N5");
  QAction* plain = w->Item("N36");
  QMenu* holder = w->Find<QMenu>(qPrintable(menu));
  QAction* hidden = w->Item(qPrintable(item));
  QVERIFY(!hidden->shortcut().isEmpty());
  settings->adjustSize();
  holder->adjustSize();
  const QRect plain_row = settings->actionGeometry(plain);
  const QRect hidden_row = holder->actionGeometry(hidden);
  QCOMPARE(hidden_row.height(), plain_row.height());
  // The rows' left ends, where a label would stand, look the same.
  const QImage plain_image = settings->grab().toImage().copy(plain_row);
  const QImage hidden_image = holder->grab().toImage().copy(hidden_row);
  const int width = std::min(plain_row.width(), hidden_row.width()) / 2;
  QCOMPARE(hidden_image.copy(0, 0, width, hidden_row.height()),
           plain_image.copy(0, 0, width, plain_row.height()));
}

void MainWindowTest::viewKeepsItsNewestLinesAndUndoWorksOnThem() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  const int max = DialogView::kMaxLines;
  for (int i = 0; i <= max; ++i) w->conversation.dialog_view().Add("line " + std::to_string(i));
  DialogViewWidget* view = w->RichEdit1();
  QCOMPARE(view->LineCount(), max);
  QCOMPARE(view->LineText(0), QStringLiteral("line 1"));
  QCOMPARE(view->LineText(max - 1), QStringLiteral("line %1").arg(max));
  QCOMPARE(view->document()->blockCount(), max);
  QTest::mouseClick(w->Button("SpeedButton2"), Qt::LeftButton);
  QCOMPARE(view->LineCount(), max - 1);
  QCOMPARE(view->LineText(max - 2), QStringLiteral("line %1").arg(max - 1));
  QCOMPARE(w->conversation.dialog_view().Line(max - 2), "line " + std::to_string(max - 1));
}

void MainWindowTest::undoTwiceRestoresTheViewButNotTheTranscript() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  w->conversation.dialog_view().Add("before");
  Say(*w, QStringLiteral("привет"));
  QCOMPARE(w->Shown(), (QStringList{"before", "Привет.", "Ясно."}));
  QTest::mouseClick(w->Button("SpeedButton2"), Qt::LeftButton);
  QCOMPARE(w->Shown(), (QStringList{"before", "Привет."}));
  QTest::keyClick(w->Edit1(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(w->Shown(), QStringList{"before"});
  QCOMPARE(w->View(), QStringList{"before"});
  QCOMPARE(w->Transcript(), (QStringList{"USER:     Привет.", "CPU:     Ясно."}));
  QTest::mouseClick(w->Button("SpeedButton2"), Qt::LeftButton);
  QCOMPARE(w->Shown(), QStringList());
  // "<" is disabled now: a mouse click on it does nothing.
  QVERIFY(!w->Button("SpeedButton2")->isEnabled());
}

void MainWindowTest::newDialogueClearsViewTranscriptAndInput() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  Say(*w, QStringLiteral("привет"));
  Type(w->Edit1(), QStringLiteral("недописанное"));
  w->Item("N2")->trigger();
  QCOMPARE(w->Shown(), QStringList());
  QCOMPARE(w->Transcript(), QStringList());
  QCOMPARE(w->Edit1()->text(), QString());
  QCOMPARE(QString::fromStdString(Utf(w->conversation.state().last_reply)),
           QStringLiteral("Ясно."));
  QCOMPARE(w->conversation.state().user_colour_code, 2);
}

void MainWindowTest::inputFieldTakesOnlyCp1251UpTo255Characters() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  Type(w->Edit1(), QStringLiteral("ab€中c"));
  QCOMPARE(w->Edit1()->text(), QStringLiteral("ab€c"));
  w->Edit1()->insert(QStringLiteral("д😀е"));  // a paste: the emoji is two UTF-16 units
  QCOMPARE(w->Edit1()->text(), QStringLiteral("ab€cде"));
  w->Edit1()->clear();
  w->Edit1()->insert(QString(300, QChar(u'я')));
  QCOMPARE(w->Edit1()->text().size(), 255);
}

void MainWindowTest::background1IsAppliedAtTheNextTimer5Tick_data() {
  QTest::addColumn<QString>("item");
  QTest::addColumn<QColor>("colour");
  QTest::newRow("Чёрный") << "N8" << QColor(Qt::black);
  QTest::newRow("Белый") << "N9" << QColor(Qt::white);
  QTest::newRow("Window") << "Window1" << kSilver;
}

void MainWindowTest::background1IsAppliedAtTheNextTimer5Tick() {
  QFETCH(QString, item);
  QFETCH(QColor, colour);
  auto w = ShownWindow();
  WaitForStartup(*w);
  // A first choice of another colour, so that every row sees a change.
  w->Item(item == "N9" ? "N8" : "N9")->trigger();
  QTRY_VERIFY(!w->Timer("Timer5")->isActive());
  const QColor before = w->RichEdit1()->Background();

  w->Item(qPrintable(item))->trigger();
  QCOMPARE(w->RichEdit1()->Background(), before);  // not within the click
  QVERIFY(w->Timer("Timer5")->isActive());
  for (const char* name : {"Window1", "N8", "N9"}) {
    QCOMPARE(w->Item(name)->isChecked(), item == name);
  }
  QTRY_COMPARE(w->RichEdit1()->Background(), colour);
  QVERIFY(!w->Timer("Timer5")->isActive());
}

void MainWindowTest::background2ColoursTheWindowAtOnce_data() {
  QTest::addColumn<QString>("item");
  QTest::addColumn<QColor>("colour");
  QTest::newRow("Window") << "Window4" << kSilver;
  QTest::newRow("Teal") << "eal1" << QColor(0, 128, 128);
  QTest::newRow("Aqua") << "Aqua1" << QColor(0, 255, 255);
  QTest::newRow("Чёрный") << "Black2" << QColor(0, 0, 0);
  QTest::newRow("Серый") << "N30" << QColor(128, 128, 128);
  QTest::newRow("Чуть ли не белый") << "N32" << QColor(255, 251, 240);
  QTest::newRow("Белый") << "N24" << QColor(255, 255, 255);
  QTest::newRow("Тёмно-жёлтый") << "N18" << QColor(128, 128, 0);
  QTest::newRow("Жёлтый") << "N25" << QColor(255, 255, 0);
  QTest::newRow("Светло-жёлтый") << "N17" << QToolTip::palette().color(QPalette::ToolTipBase);
  QTest::newRow("Тёмно-красный") << "N19" << QColor(128, 0, 0);
  QTest::newRow("Красный") << "N26" << QColor(255, 0, 0);
  QTest::newRow("Тёмно-синий") << "N22" << QColor(0, 0, 128);
  QTest::newRow("Синий") << "Blue2" << QColor(0, 0, 255);
  QTest::newRow("Светло-синий") << "N27" << QColor(166, 202, 240);
  QTest::newRow("Фиолетовый") << "N20" << QColor(128, 0, 128);
  QTest::newRow("Розовый") << "N28" << QColor(255, 0, 255);
  QTest::newRow("Тёмно зелёный") << "N23" << QColor(0, 128, 0);
  QTest::newRow("Зелёный") << "N29" << QColor(0, 255, 0);
  QTest::newRow("Светло-зелёный") << "N31" << QColor(192, 220, 192);
}

void MainWindowTest::background2ColoursTheWindowAtOnce() {
  QFETCH(QString, item);
  QFETCH(QColor, colour);
  auto w = ShownWindow();
  WaitForStartup(*w);
  const QColor status_colour = w->StatusBar1()->palette().color(QPalette::Window);
  w->Item("N28")->trigger();  // some other colour first
  w->Item(qPrintable(item))->trigger();
  QCOMPARE(w->form->palette().color(QPalette::Window), colour);
  // The frames take the window's colour; the view, the field and the status
  // bar keep their own.
  QCOMPARE(w->Find<QWidget>("TabControl2")->palette().color(QPalette::Window), colour);
  QCOMPARE(w->RichEdit1()->Background(), kSilver);
  QCOMPARE(w->Edit1()->palette().color(QPalette::Base), kSilver);
  QCOMPARE(w->StatusBar1()->palette().color(QPalette::Window), status_colour);
  const QMenu* n21 = w->Find<QMenu>("N21");
  for (const QAction* a : n21->actions()) QVERIFY2(!a->isChecked(), qPrintable(a->objectName()));
}

void MainWindowTest::fontColoursSetTheCodesOfNewLines_data() {
  QTest::addColumn<bool>("user");
  QTest::addColumn<QString>("item");
  QTest::addColumn<int>("code");
  QTest::addColumn<QColor>("colour");
  const char* user_items[] = {"Window2", "Black1", "White1", "Yellow1", "Red1", "Blue1"};
  const char* cpu_items[] = {"Window3", "N10", "N11", "N12", "N13", "N14"};
  const QColor colours[] = {kSilver,           Qt::black,        Qt::white, QColor(255, 255, 0),
                            QColor(255, 0, 0), QColor(0, 0, 255)};
  for (int i = 0; i < 6; ++i) {
    QTest::newRow(user_items[i]) << true << user_items[i] << i + 1 << colours[i];
    QTest::newRow(cpu_items[i]) << false << cpu_items[i] << i + 1 << colours[i];
  }
}

void MainWindowTest::fontColoursSetTheCodesOfNewLines() {
  QFETCH(bool, user);
  QFETCH(QString, item);
  QFETCH(int, code);
  QFETCH(QColor, colour);
  auto w = ShownWindow();
  WaitForStartup(*w);
  Say(*w, QStringLiteral("раз"));  // two lines in the old colours
  // Nothing is marked at start, although the codes are 2 and 3.
  for (const char* menu : {"User1", "Cpu1"}) {
    for (const QAction* a : w->Find<QMenu>(menu)->actions()) QVERIFY(!a->isChecked());
  }
  w->Item(qPrintable(item))->trigger();
  const auto& state = w->conversation.state();
  QCOMPARE(int(user ? state.user_colour_code : state.cpu_colour_code), code);
  QCOMPARE(int(user ? state.cpu_colour_code : state.user_colour_code), user ? 3 : 2);
  for (const QAction* a : w->Find<QMenu>(user ? "User1" : "Cpu1")->actions()) {
    QCOMPARE(a->isChecked(), a->objectName() == item);
  }
  for (const QAction* a : w->Find<QMenu>(user ? "Cpu1" : "User1")->actions())
    QVERIFY(!a->isChecked());

  Say(*w, QStringLiteral("два"));
  QCOMPARE(w->RichEdit1()->LineColour(0), QColor(Qt::black));  // shown lines keep theirs
  QCOMPARE(w->RichEdit1()->LineColour(1), QColor(Qt::white));
  QCOMPARE(w->RichEdit1()->LineColour(user ? 2 : 3), colour);
  QCOMPARE(w->RichEdit1()->LineColour(user ? 3 : 2), QColor(user ? Qt::white : Qt::black));
}

void MainWindowTest::modesSwitchTheExchangeTimer() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  QVERIFY(w->Item("CpuUser1")->isChecked());
  QVERIFY(!w->Timer("Timer6")->isActive());
  QCOMPARE(w->Timer("Timer6")->interval(), 3000);

  w->Item("Cpu31")->trigger();
  QVERIFY(w->Item("Cpu31")->isChecked());
  QVERIFY(!w->Item("CpuUser1")->isChecked());
  QVERIFY(w->Timer("Timer6")->isActive());
  QCOMPARE(w->StatusBar1()->PanelText(2), QStringLiteral("Режим Cpu\\Cpu"));
  QCOMPARE(w->Shown(), QStringList{"Сервис:   // Режим диалога Cpu\\Cpu."});
  QCOMPARE(w->RichEdit1()->LineColour(0), QColor(0, 128, 128));

  w->Item("CpuUser1")->trigger();
  QVERIFY(!w->Timer("Timer6")->isActive());
  QCOMPARE(w->StatusBar1()->PanelText(2), QStringLiteral("Режим Cpu\\User"));
  QCOMPARE(w->Shown(), (QStringList{"Сервис:   // Режим диалога Cpu\\Cpu.",
                                    "Сервис:   // Режим диалога Cpu\\User.", ""}));
  QVERIFY(w->Transcript().isEmpty());
}

void MainWindowTest::choosingTheActiveModeAgainKeepsTheExchangeSchedule() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  w->Item("Cpu31")->trigger();
  QTest::qWait(300);
  const int remaining = w->Timer("Timer6")->remainingTime();
  QVERIFY(remaining <= 2800);
  // Chosen again: one more service line, and the first tick still comes when
  // it was due.
  w->Item("Cpu31")->trigger();
  QVERIFY(w->Item("Cpu31")->isChecked());
  QVERIFY(w->Timer("Timer6")->isActive());
  QVERIFY(w->Timer("Timer6")->remainingTime() <= remaining);
  QCOMPARE(w->Shown().size(), 2);
}

void MainWindowTest::exchangeTickAnswersTheExchangeFile() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  w->Item("Cpu31")->trigger();
  w->Timer("Timer6")->stop();  // ticks by hand from here on

  // No exchange file yet: reported once, however often the tick comes.
  for (int i = 0; i < 5; ++i) w->form->Timer6Timer();
  QCOMPARE(w->messages, QStringList{"Cannot open file Txt.Dat"});
  // The reason is the box's detail, never part of its message.
  QCOMPARE(w->details, QStringList{"no such file"});

  w->fs.files["Txt.Dat"] = Cp("как дела\r\n");
  Type(w->Edit1(), QStringLiteral("не то"));
  w->form->Timer6Timer();
  QCOMPARE(w->Shown().mid(1), (QStringList{"Как дела.", "Ясно."}));
  QCOMPARE(QString::fromStdString(Utf(w->fs.files["Txt.Dat"])), QStringLiteral("Ясно.\r\n"));
  QCOMPARE(w->Edit1()->text(), QString());  // emptied, though not answered
  QCOMPARE(w->Timer("Timer6")->interval(), 1000);
  QCOMPARE(w->messages.size(), 1);

  // Insert in this mode also answers the exchange buffer, not the field.
  Say(*w, QStringLiteral("другое"));
  QCOMPARE(w->Shown().at(3), QStringLiteral("Ясно."));
  QCOMPARE(w->Edit1()->text(), QString());
}

void MainWindowTest::sayInCpuCpuBeforeAnyExchangeStartsTheTalk() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  w->Item("Cpu31")->trigger();
  QVERIFY(!w->fs.files.contains("Txt.Dat"));
  // Before any exchange the buffer holds the insult list's text: the turn
  // answers it from the insult pool and writes the first exchange file.
  Say(*w, QStringLiteral("начнём"));
  QCOMPARE(w->Transcript().size(), 2);
  QVERIFY(w->Transcript().at(0).contains(QStringLiteral("ЖЕРТВА АБОРТА")));
  QCOMPARE(w->Transcript().at(1), QStringLiteral("CPU:     Не груби."));
  QCOMPARE(Utf(w->fs.files["Txt.Dat"]), "Не груби.\r\n");
  QCOMPARE(w->Edit1()->text(), QString());

  // The insult list itself is untouched by the exchange.
  w->Item("CpuUser1")->trigger();
  Say(*w, QStringLiteral("ты дура"));
  QCOMPARE(w->Shown().last(), QStringLiteral("Не груби."));
}

void MainWindowTest::cutStatusPanelShowsItsWholeTextAsTooltip() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  w->Item("Cpu31")->trigger();
  w->form->Timer6Timer();  // no exchange file
  StatusBar* bar = w->StatusBar1();
  const QString whole = QStringLiteral("Режим Cpu\\Cpu — Cannot open file Txt.Dat");
  QCOMPARE(bar->PanelText(2), whole);
  auto tooltip_at = [&](int x) {
    const QPoint at(x, bar->height() / 2);
    QHelpEvent help(QEvent::ToolTip, at, bar->mapToGlobal(at));
    QApplication::sendEvent(bar, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  // The third panel starts after the first two (150 and 280 pixels).
  QCOMPARE(tooltip_at(bar->width() - 20), whole);
  QCOMPARE(tooltip_at(20), QStringLiteral("Индикатор"));  // a text that fits
  QToolTip::hideText();
}

void MainWindowTest::exitAppendsTheLogBlockAndCloses_data() {
  QTest::addColumn<bool>("with_turn");
  QTest::newRow("after one turn") << true;
  QTest::newRow("with an empty transcript") << false;
}

void MainWindowTest::exitAppendsTheLogBlockAndCloses() {
  QFETCH(bool, with_turn);
  auto w =
      ShownWindow([](FakeFileSystem& fs) { PutKnowledgeFile(fs, "Log.Dornel", {"старый блок"}); });
  WaitForStartup(*w);
  w->clock.date = Cp("15.12.2026");
  w->clock.time = Cp("5:06:07");
  if (with_turn) Say(*w, QStringLiteral("привет"));
  const int learned = w->FileLines("Words.Dat").size() - 1;
  QSignalSpy closed(w->form.get(), &TForm1::closed);

  w->Item("N4")->trigger();
  QStringList expected{"старый блок",
                       "",
                       QString(80, u'-'),
                       QString(22, u' ') + QString(30, u'_'),
                       QString(22, u' ') + "Дата - 15.12.2026   |   Время -5:06:07",
                       QString(22, u' ') + QString(30, u'~'),
                       "//Загружено фраз выученных программой: " + QString::number(learned)};
  if (with_turn)
    expected << "USER:     Привет."
             << "CPU:     Ясно.";
  expected << QString(53, u'=');
  QCOMPARE(w->FileLines("Log.Dornel"), expected);
  QCOMPARE(closed.count(), 1);
  QVERIFY(!w->form->isVisible());
  QVERIFY(w->messages.isEmpty());
}

void MainWindowTest::closeBoxWritesNoLog() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  Say(*w, QStringLiteral("привет"));
  QSignalSpy closed(w->form.get(), &TForm1::closed);
  w->form->close();
  QCOMPARE(closed.count(), 1);
  QCOMPARE(w->FileLines("Log.Dornel"), QStringList());
}

void MainWindowTest::farewellShrinksEightyStepsThenExits() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  QSignalSpy closed(w->form.get(), &TForm1::closed);
  Say(*w, QStringLiteral("Пока"));
  QCOMPARE(w->Shown(), (QStringList{"Пока.", "Ясно."}));  // answered like any phrase
  QVERIFY(w->Timer("Timer4")->isActive());

  // One step by hand: 3 pixels left, 2 up, 10 narrower, 8 shorter.
  w->Timer("Timer4")->stop();
  const QRect from(w->form->pos(), w->form->size());
  w->form->Timer4Timer();
  QCOMPARE(QRect(w->form->pos(), w->form->size()), from.translated(-3, -2).adjusted(0, 0, -10, -8));

  w->Timer("Timer4")->start();
  QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 5000);
  QCOMPARE(w->form->shrink_steps(), 80);
  QVERIFY(!w->Timer("Timer4")->isActive());
  QVERIFY(w->form->width() < from.width() - 500);
  QCOMPARE(w->FileLines("Log.Dornel").last(), QString(53, u'='));
  QCOMPARE(w->FileLines("Log.Dornel").mid(6, 2),
           (QStringList{"USER:     Пока.", "CPU:     Ясно."}));
}

void MainWindowTest::failedCreationLeavesCodesUnsetAndFailedLoadRetries() {
  auto w =
      ShownWindow([](FakeFileSystem& fs) { fs.unreadable.insert(FakeKnowledgePath("Words.Dat")); });
  QTRY_COMPARE(w->messages.size(), 2);
  QCOMPARE(w->messages,
           (QStringList{"Cannot open file Base\\Words.dat", "Cannot open file Base\\Words.Dat"}));
  QCOMPARE(w->conversation.state().user_colour_code, 0);
  QCOMPARE(w->conversation.state().cpu_colour_code, 0);
  QCOMPARE(w->StatusBar1()->PanelText(0), QStringLiteral("Идёт загрузка подождите..."));
  QCOMPARE(w->StatusBar1()->PanelText(1), QString());
  QVERIFY(w->Edit1()->isReadOnly());
  QVERIFY(!w->Button("SpeedButton1")->isEnabled());
  QVERIFY(w->Timer("Timer3")->isActive());
  // It keeps trying, quietly.
  QTest::qWait(300);
  QCOMPARE(w->messages.size(), 2);

  w->fs.unreadable.clear();
  WaitForStartup(*w);
  QCOMPARE(w->StatusBar1()->PanelText(0), QStringLiteral("Загрузка окончена"));
  QVERIFY(!w->Edit1()->isReadOnly());
  // Lines are added with no colour of their own: in the last one set.
  Say(*w, QStringLiteral("привет"));
  QCOMPARE(w->RichEdit1()->LineColour(1), QColor(Qt::black));
}

void MainWindowTest::boxesForTicksNeverStack() {
  auto w = std::make_unique<WindowFixture>([](FakeFileSystem& fs) {
    fs.unreadable.insert(FakeKnowledgePath("Pause.Dat"));
    fs.unreadable.insert(FakeKnowledgePath("Words.Dat"));
  });
  QCOMPARE(w->messages, QStringList{"Cannot open file Base\\Words.dat"});  // closed at once
  // The start-up load fails and its box stays open: the load goes on failing
  // and idle remarks fall due and fail, and no other box opens.
  w->keep_boxes_open = true;
  w->form->show();
  QTRY_COMPARE(w->messages.size(), 2);
  QCOMPARE(w->messages.last(), QStringLiteral("Cannot open file Base\\Words.Dat"));
  for (int i = 0; i < 100; ++i) w->form->Timer2Timer();
  QTest::qWait(300);
  QCOMPARE(w->messages.size(), 2);
  QCOMPARE(w->open_boxes.size(), size_t{1});

  // Closed: the load's streak goes on quietly; the idle remark's failures
  // started none while the box was up, so its next one is shown.
  w->CloseBoxes();
  QTest::qWait(300);
  QCOMPARE(w->messages.size(), 2);
  for (int i = 0; i < 100; ++i) w->form->Timer2Timer();
  QCOMPARE(w->messages.last(), QStringLiteral("Cannot open file Base\\Pause.Dat"));
  QCOMPARE(w->messages.size(), 3);
}

void MainWindowTest::startupBoxLeavesTheLoadRetrying() {
  BoxWatchdog watchdog;
  auto w = std::make_unique<WindowFixture>(nullptr, Boxes::kMessageBoxes);
  w->fs.unreadable.insert(FakeKnowledgePath("Words.Dat"));  // only the start-up load fails
  w->form->show();
  QTRY_COMPARE(OpenMessageBoxes().size(), 1);
  QCOMPARE(OpenMessageBoxes().at(0)->text(), QStringLiteral("Cannot open file Base\\Words.Dat"));
  QVERIFY(w->Timer("Timer3")->isActive());

  // The file can be read now: the load succeeds behind the box.
  w->fs.unreadable.clear();
  WaitForStartup(*w);
  QCOMPARE(w->StatusBar1()->PanelText(0), QStringLiteral("Загрузка окончена"));
  QVERIFY(!w->Edit1()->isReadOnly());
  QCOMPARE(OpenMessageBoxes().size(), 1);
  QVERIFY(w->reporter.box_open());
  OpenMessageBoxes().at(0)->accept();
  QTRY_VERIFY(!w->reporter.box_open());
}

void MainWindowTest::exchangeBoxLeavesTheExchangeTicking() {
  BoxWatchdog watchdog;
  auto w = ShownWindow({}, Boxes::kMessageBoxes);
  WaitForStartup(*w);
  w->form->SetExchangeInterval(20);
  w->Item("Cpu31")->trigger();
  w->Timer("Timer6")->setInterval(20);  // the first tick soon
  QTRY_COMPARE(OpenMessageBoxes().size(), 1);
  QCOMPARE(OpenMessageBoxes().at(0)->text(), QStringLiteral("Cannot open file Txt.Dat"));

  // The ticks go on behind the box, each trying the file again; the box stays
  // the only one.
  const auto reads = [&] { return std::count(w->fs.reads.begin(), w->fs.reads.end(), "Txt.Dat"); };
  const auto before = reads();
  QTRY_VERIFY(reads() >= before + 3);
  QCOMPARE(OpenMessageBoxes().size(), 1);

  // The other copy writes: a tick answers it while the box is still up.
  w->fs.files["Txt.Dat"] = Cp("привет\r\n");
  QTRY_VERIFY(w->Transcript().contains(QStringLiteral("USER:     Привет.")));
  QTRY_COMPARE(w->StatusBar1()->PanelText(2), QStringLiteral("Режим Cpu\\Cpu"));
  QCOMPARE(OpenMessageBoxes().size(), 1);
  OpenMessageBoxes().at(0)->accept();
  QTRY_VERIFY(!w->reporter.box_open());
}

void MainWindowTest::idleFailureIsReportedOncePerStreak() {
  auto w =
      ShownWindow([](FakeFileSystem& fs) { fs.unreadable.insert(FakeKnowledgePath("Pause.Dat")); });
  WaitForStartup(*w);
  for (int i = 0; i < 200; ++i) w->form->Timer2Timer();
  QCOMPARE(w->messages, QStringList{"Cannot open file Base\\Pause.Dat"});
  QCOMPARE(w->Shown(), QStringList());

  w->fs.unreadable.clear();
  w->form->Timer2Timer();  // the due remark comes now
  QCOMPARE(w->Shown(), QStringList{"Ты здесь?"});
  QCOMPARE(w->RichEdit1()->LineColour(0), QColor(Qt::white));

  w->fs.unreadable.insert(FakeKnowledgePath("Pause.Dat"));
  for (int i = 0; i < 200; ++i) w->form->Timer2Timer();
  QCOMPARE(w->messages.size(), 2);  // a new streak
}

void MainWindowTest::exitFailuresKeepTheWindowOpen_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<bool>("unwritable");
  QTest::addColumn<QString>("message");
  QTest::newRow("log unreadable") << "Log.Dornel" << false << "Cannot open file Base\\Log.Dornel";
  QTest::newRow("association file unreadable")
      << "Words.Dat" << false << "Cannot open file Base\\Words.dat";
  QTest::newRow("log unwritable") << "Log.Dornel" << true << "Cannot create file Base\\Log.Dornel";
}

void MainWindowTest::exitFailuresKeepTheWindowOpen() {
  QFETCH(QString, file);
  QFETCH(bool, unwritable);
  QFETCH(QString, message);
  auto w = ShownWindow();
  WaitForStartup(*w);
  Say(*w, QStringLiteral("привет"));
  QSignalSpy closed(w->form.get(), &TForm1::closed);
  const std::string path = FakeKnowledgePath(file.toStdString());
  (unwritable ? w->fs.unwritable : w->fs.unreadable).insert(path);
  w->Item("N4")->trigger();
  QCOMPARE(w->messages, QStringList{message});
  QCOMPARE(closed.count(), 0);
  QVERIFY(w->form->isVisible());
  w->fs.unreadable.clear();
  QCOMPARE(w->FileLines("Log.Dornel"), QStringList());
  // The user can try again.
  w->fs.unwritable.clear();
  w->Item("N4")->trigger();
  QCOMPARE(closed.count(), 1);
}

void MainWindowTest::farewellWhoseExitFailsStopsAfterOneReport() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  QSignalSpy closed(w->form.get(), &TForm1::closed);
  const QRect from(w->form->pos(), w->form->size());
  w->fs.unreadable.insert(FakeKnowledgePath("Log.Dornel"));
  Say(*w, QStringLiteral("до свидания"));
  QTRY_VERIFY_WITH_TIMEOUT(!w->Timer("Timer4")->isActive(), 5000);
  QTest::qWait(50);
  QCOMPARE(w->messages, QStringList{"Cannot open file Base\\Log.Dornel"});
  QCOMPARE(closed.count(), 0);
  QCOMPARE(w->form->shrink_steps(), 80);
  // The program stays, in the window the farewell found.
  QCOMPARE(QRect(w->form->pos(), w->form->size()), from);
  Say(*w, QStringLiteral("ещё тут"));
  QCOMPARE(w->Transcript().size(), 4);
}

void MainWindowTest::failedTurnKeepsThePhrase() {
  auto w =
      ShownWindow([](FakeFileSystem& fs) { fs.unreadable.insert(FakeKnowledgePath("X.Dat")); });
  WaitForStartup(*w);
  Say(*w, QStringLiteral("ты дурак"));
  QCOMPARE(w->messages, QStringList{"Cannot open file Base\\X.Dat"});
  QCOMPARE(w->Edit1()->text(), QStringLiteral("ты дурак"));
  QCOMPARE(w->Shown(), QStringList());
}

void MainWindowTest::popupMenusUseTheWindowFont() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  const QFont font = w->form->font();
  QCOMPARE(font.pointSize(), 8);
  for (const char* name : {"N1", "N5", "N6", "N21", "N7", "User1", "Cpu1", "N37"}) {
    const QMenu* menu = w->Find<QMenu>(name);
    QVERIFY2(menu != nullptr && menu->font() == font, name);
  }
  for (QWidget* owner : {static_cast<QWidget*>(w->Edit1()), w->RichEdit1()->viewport()}) {
    const MenuSeen seen = OpenContextMenu(owner);
    QVERIFY(seen.opened);
    QVERIFY(seen.font == font);
  }
}

void MainWindowTest::qtTextsAreRussianAndTheFieldsUndoShowsNoKey() {
  QTranslator missing;
  QVERIFY(!InstallQtTranslations(missing, QStringLiteral("no-such-folder")));
  QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Undo"));
  QTranslator russian;
  QVERIFY2(InstallQtTranslations(russian, QtTranslationsDirectory()),
           "Qt's Russian translations (the package qt6-translations-l10n) are missing");
  const QString undo = QCoreApplication::translate("QLineEdit", "&Undo");
  QVERIFY(undo.startsWith(QStringLiteral("&Отменить")));

  // Desktops that write keys in context menus write Ctrl+Z after the undo
  // entry; this field's undo entry has no key, and its others keep theirs.
  QStyleHints* hints = QGuiApplication::styleHints();
  const bool shown_before = hints->showShortcutsInContextMenus();
  hints->setShowShortcutsInContextMenus(true);
  auto w = ShownWindow();
  WaitForStartup(*w);
  const MenuSeen seen = OpenContextMenu(w->Edit1());
  hints->setShowShortcutsInContextMenus(shown_before);
  QVERIFY(seen.opened);
  QVERIFY2(seen.entries.contains(undo), qPrintable(seen.entries.join(u'|')));
  for (const QString& entry : seen.entries) {
    QVERIFY2(!entry.endsWith(QStringLiteral("\tCtrl+Z")), qPrintable(entry));
  }
  QVERIFY(std::any_of(seen.entries.begin(), seen.entries.end(),
                      [](const QString& e) { return e.contains(QStringLiteral("Ctrl+X")); }));
}

// The icon is compiled in: every size a desktop asks for is drawn, not
// scaled, and none is blank.
void MainWindowTest::programIconIsDrawnInEverySize() {
  const QIcon icon = ProgramIcon();
  QList<QSize> sizes = icon.availableSizes();
  QCOMPARE(sizes.size(), 8);
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
    const QImage image = icon.pixmap(QSize(size, size)).toImage();
    QCOMPARE(image.size(), QSize(size, size));
    // The corners are transparent and the middle is drawn.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
  }
}

}  // namespace sobesednik

QTEST_MAIN(sobesednik::MainWindowTest)
#include "main_window_test.moc"
