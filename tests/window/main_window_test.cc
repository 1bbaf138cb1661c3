// The main window on the offscreen platform: start-up, the input-state
// refresh, the hidden shortcuts, undo and new dialogue, the colour menus, the
// exit with its log block, the farewell shrink, and every failure's message.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QToolTip>
#include <QTranslator>
#include <algorithm>
#include <functional>
#include <memory>

#include "tests/fakes/hostile_text.h"
#include "tests/window/window_fixture.h"
#include "window/layouts.h"
#include "window/main_menu.h"
#include "window/qt/qt_translations.h"
#include "window/qt/window_app.h"

namespace sobesednik {
namespace {

const QColor kSilverColour(192, 192, 192);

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
  QTRY_VERIFY_WITH_TIMEOUT(!w.Timer("startupLoadTimer")->isActive(), 2000);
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
  Type(w.Input(), text);
  QTest::keyClick(w.Input(), Qt::Key_Insert);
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
  void hostileTextPastedLearnsWhatItsPhraseLearns();
  void viewBackgroundIsAppliedAtTheNextTick_data();
  void viewBackgroundIsAppliedAtTheNextTick();
  void windowColourIsAppliedAtOnce_data();
  void windowColourIsAppliedAtOnce();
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
  void widgetsShowWhatTheModelSays();
  void windowIsBuiltFromTheSharedTables();
  void tabMovesThroughTheInputRow();
  void menusOpenByTheirMnemonicsAndF10AndEscapeOnlyClosesThem();
};

void MainWindowTest::startupShowsFigureAndTakesPhrases() {
  auto w = ShownWindow([](FakeFileSystem& fs) {
    PutKnowledgeFile(fs, "Words.Dat", {"Ассоциации", "ЯБЛОКО^Фрукт.;", "ГРУША^Тоже.;"});
  });
  WaitForStartup(*w);
  QCOMPARE(w->Status()->PanelText(0), QStringLiteral("Загрузка окончена"));
  QCOMPARE(w->Status()->PanelText(1), QStringLiteral("Загружено фраз выученных программой: 2"));
  QCOMPARE(w->Status()->PanelText(2), QStringLiteral("Режим Cpu\\User"));
  QVERIFY(!w->Input()->isReadOnly());
  QVERIFY(!w->Button("say")->isEnabled());  // the field is empty
  QCOMPARE(w->form->size(), QSize(587, w->form->size().height()));
  QCOMPARE(w->Find<QWidget>("client")->size(), MainWindow::kClientSize);
  QCOMPARE(w->form->minimumSize(), w->form->maximumSize());  // not resizable
  QCOMPARE(w->conversation.memory().user_colour_code, 2);
  QCOMPARE(w->conversation.memory().cpu_colour_code, 3);
  QVERIFY(w->messages.isEmpty());

  Say(*w, QStringLiteral("привет"));
  QCOMPARE(w->Shown(), (QStringList{"Привет.", "Ясно."}));
  QCOMPARE(w->DialogueView()->LineColour(0), QColor(Qt::black));
  QCOMPARE(w->DialogueView()->LineColour(1), QColor(Qt::white));
  QCOMPARE(w->Input()->text(), QString());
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
  w->Input()->setText(text);
  for (int i = 0; i < lines; ++i) w->conversation.dialogue_view().Add("line");
  // Every change is followed at once, before any event is handled.
  QCOMPARE(w->Button("say")->isEnabled(), say_enabled);
  QCOMPARE(w->Item("sayShortcut")->isEnabled(), say_enabled);
  QCOMPARE(w->Button("undo")->isEnabled(), undo_enabled);
  QCOMPARE(w->Item("undoShortcut")->isEnabled(), undo_enabled);
  // And back.
  w->Input()->clear();
  w->conversation.NewDialogue();
  QVERIFY(!w->Item("sayShortcut")->isEnabled());
  QVERIFY(!w->Item("undoShortcut")->isEnabled());
}

void MainWindowTest::refreshKeepsFocusInInputAndStopsWhenSwitchedOff() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  QTRY_VERIFY(w->Input()->hasFocus());
  // The dialogue view keeps the focus it is given, for its selection; a
  // letter typed there goes to the field, which takes the focus back.
  w->conversation.dialogue_view().Add(Cp("строка"));
  w->DialogueView()->setFocus();
  QTest::qWait(20);
  QVERIFY(w->DialogueView()->hasFocus());
  QTest::keyClick(w->DialogueView(), Qt::Key_A, Qt::ControlModifier);
  QCOMPARE(w->DialogueView()->textCursor().selectedText(), QStringLiteral("строка"));
  QTest::keyClick(w->DialogueView(), Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("строка"));
  Type(w->DialogueView(), QStringLiteral("да"));
  QVERIFY(w->Input()->hasFocus());
  QCOMPARE(w->Input()->text(), QStringLiteral("да"));
  w->Input()->clear();

  // Switched off, the refresh leaves states and focus as they are (a click
  // on "<" leaves it the focus only until the next refresh).
  w->model->SetRefreshOn(false);
  w->Input()->setText(QStringLiteral("x"));
  w->Button("undo")->setFocus();
  QTest::qWait(20);
  QVERIFY(!w->Button("say")->isEnabled());
  QVERIFY(w->Button("undo")->hasFocus());
  w->model->SetRefreshOn(true);
  QVERIFY(w->Button("say")->isEnabled());
  QVERIFY(w->Input()->hasFocus());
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
    QTest::addRow("%s: Enter answers", where)
        << focused << QKeyCombination(Qt::Key_Return) << "привет" << 0 << 2 << "";
    QTest::addRow("%s: keypad Enter answers", where)
        << focused << (Qt::KeypadModifier | Qt::Key_Enter) << "привет" << 0 << 2 << "";
    QTest::addRow("%s: Enter with no text", where)
        << focused << QKeyCombination(Qt::Key_Return) << "" << 1 << 1 << "";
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
  for (int i = 0; i < lines_before; ++i) w->conversation.dialogue_view().Add("line");
  // Typed, so that the field has something of its own to undo.
  Type(w->Input(), typed);
  QWidget* target = w->Input();
  if (!input_focused) {
    w->model->SetRefreshOn(false);
    w->DialogueView()->setFocus();
    target = w->DialogueView();
    QVERIFY(target->hasFocus());
  }
  QTest::keyClick(target, key.key(), key.keyboardModifiers());
  QCOMPARE(w->conversation.dialogue_view().Count(), lines_after);
  QCOMPARE(w->DialogueView()->LineCount(), lines_after);
  QCOMPARE(w->Input()->text(), text_after);
}

void MainWindowTest::hiddenShortcutItemsLookLikePlainSeparators_data() {
  QTest::addColumn<QString>("menu");
  QTest::addColumn<QString>("item");
  QTest::newRow("Insert in Система") << "systemMenu"
                                     << "sayShortcut";
  QTest::newRow("Ctrl+Z in Настройки") << "settingsMenu"
                                       << "undoShortcut";
}

void MainWindowTest::hiddenShortcutItemsLookLikePlainSeparators() {
  QFETCH(QString, menu);
  QFETCH(QString, item);
  auto w = ShownWindow();
  WaitForStartup(*w);
  // The mode separator of "Настройки" is a plain separator, with no shortcut.
  QMenu* settings = w->Find<QMenu>("settingsMenu");
  QAction* plain = w->Item("modeSeparator");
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
  const int max = DialogueView::kMaxLines;
  for (int i = 0; i <= max; ++i) w->conversation.dialogue_view().Add("line " + std::to_string(i));
  DialogueViewWidget* view = w->DialogueView();
  QCOMPARE(view->LineCount(), max);
  QCOMPARE(view->LineText(0), QStringLiteral("line 1"));
  QCOMPARE(view->LineText(max - 1), QStringLiteral("line %1").arg(max));
  QCOMPARE(view->document()->blockCount(), max);
  QTest::mouseClick(w->Button("undo"), Qt::LeftButton);
  QCOMPARE(view->LineCount(), max - 1);
  QCOMPARE(view->LineText(max - 2), QStringLiteral("line %1").arg(max - 1));
  QCOMPARE(w->conversation.dialogue_view().Line(max - 2), "line " + std::to_string(max - 1));
}

void MainWindowTest::undoTwiceRestoresTheViewButNotTheTranscript() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  w->conversation.dialogue_view().Add("before");
  Say(*w, QStringLiteral("привет"));
  QCOMPARE(w->Shown(), (QStringList{"before", "Привет.", "Ясно."}));
  QTest::mouseClick(w->Button("undo"), Qt::LeftButton);
  QCOMPARE(w->Shown(), (QStringList{"before", "Привет."}));
  QTest::keyClick(w->Input(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(w->Shown(), QStringList{"before"});
  QCOMPARE(w->View(), QStringList{"before"});
  QCOMPARE(w->Transcript(), (QStringList{"USER:     Привет.", "CPU:     Ясно."}));
  QTest::mouseClick(w->Button("undo"), Qt::LeftButton);
  QCOMPARE(w->Shown(), QStringList());
  // "<" is disabled now: a mouse click on it does nothing.
  QVERIFY(!w->Button("undo")->isEnabled());
}

void MainWindowTest::newDialogueClearsViewTranscriptAndInput() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  Say(*w, QStringLiteral("привет"));
  Type(w->Input(), QStringLiteral("недописанное"));
  w->Item("newDialogue")->trigger();
  QCOMPARE(w->Shown(), QStringList());
  QCOMPARE(w->Transcript(), QStringList());
  QCOMPARE(w->Input()->text(), QString());
  QCOMPARE(QString::fromStdString(Utf(w->conversation.memory().last_reply)),
           QStringLiteral("Ясно."));
  QCOMPARE(w->conversation.memory().user_colour_code, 2);
}

void MainWindowTest::inputFieldTakesOnlyCp1251UpTo255Characters() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  Type(w->Input(), QStringLiteral("ab€中c"));
  QCOMPARE(w->Input()->text(), QStringLiteral("ab€c"));
  w->Input()->insert(QStringLiteral("д😀е"));  // a paste: the emoji is two UTF-16 units
  QCOMPARE(w->Input()->text(), QStringLiteral("ab€cде"));
  w->Input()->clear();
  w->Input()->insert(QString(300, QChar(u'я')));
  QCOMPARE(w->Input()->text().size(), 255);
}

// Hostile text pasted into the field: the field shows the phrase the
// typed-phrase rule makes of it, as the console and the exchange take it,
// and a turn on it learns the files a plain turn on that phrase learns.
void MainWindowTest::hostileTextPastedLearnsWhatItsPhraseLearns() {
  for (const HostileText& text : HostileTexts()) {
    auto w = ShownWindow();
    WaitForStartup(*w);
    Say(*w, QStringLiteral("начнём"));
    w->Input()->insert(QString::fromStdString(text.utf8));
    QCOMPARE(w->Input()->text(), QString::fromStdString(text.phrase));
    QCOMPARE(w->Input()->cursorPosition(), w->Input()->text().size());
    QTest::keyClick(w->Input(), Qt::Key_Insert);

    WindowFixture plain;
    TurnResult result;
    QVERIFY(plain.conversation.RunTurn(Cp("начнём"), &result).ok());
    QVERIFY(plain.conversation.RunTurn(Cp(text.phrase), &result).ok());
    if (LearnedFiles(w->fs) != LearnedFiles(plain.fs)) QFAIL(text.what);
  }
}

void MainWindowTest::viewBackgroundIsAppliedAtTheNextTick_data() {
  QTest::addColumn<QString>("item");
  QTest::addColumn<QColor>("colour");
  QTest::newRow("Чёрный") << "viewBackgroundBlack" << QColor(Qt::black);
  QTest::newRow("Белый") << "viewBackgroundWhite" << QColor(Qt::white);
  QTest::newRow("Window") << "viewBackgroundWindow" << kSilverColour;
}

void MainWindowTest::viewBackgroundIsAppliedAtTheNextTick() {
  QFETCH(QString, item);
  QFETCH(QColor, colour);
  auto w = ShownWindow();
  WaitForStartup(*w);
  // A first choice of another colour, so that every row sees a change.
  w->Item(item == "viewBackgroundWhite" ? "viewBackgroundBlack" : "viewBackgroundWhite")->trigger();
  QTRY_VERIFY(!w->Timer("viewBackgroundTimer")->isActive());
  const QColor before = w->DialogueView()->Background();

  w->Item(qPrintable(item))->trigger();
  QCOMPARE(w->DialogueView()->Background(), before);  // not within the click
  QVERIFY(w->Timer("viewBackgroundTimer")->isActive());
  for (const char* name : {"viewBackgroundWindow", "viewBackgroundBlack", "viewBackgroundWhite"}) {
    QCOMPARE(w->Item(name)->isChecked(), item == name);
  }
  QTRY_COMPARE(w->DialogueView()->Background(), colour);
  QVERIFY(!w->Timer("viewBackgroundTimer")->isActive());
}

void MainWindowTest::windowColourIsAppliedAtOnce_data() {
  QTest::addColumn<QString>("item");
  QTest::addColumn<QColor>("colour");
  QTest::newRow("Window") << "windowColourWindow" << kSilverColour;
  QTest::newRow("Teal") << "windowColourTeal" << QColor(0, 128, 128);
  QTest::newRow("Aqua") << "windowColourAqua" << QColor(0, 255, 255);
  QTest::newRow("Чёрный") << "windowColourBlack" << QColor(0, 0, 0);
  QTest::newRow("Серый") << "windowColourGrey" << QColor(128, 128, 128);
  QTest::newRow("Чуть ли не белый") << "windowColourAlmostWhite" << QColor(255, 251, 240);
  QTest::newRow("Белый") << "windowColourWhite" << QColor(255, 255, 255);
  QTest::newRow("Тёмно-жёлтый") << "windowColourDarkYellow" << QColor(128, 128, 0);
  QTest::newRow("Жёлтый") << "windowColourYellow" << QColor(255, 255, 0);
  QTest::newRow("Светло-жёлтый") << "windowColourLightYellow"
                                 << QToolTip::palette().color(QPalette::ToolTipBase);
  QTest::newRow("Тёмно-красный") << "windowColourDarkRed" << QColor(128, 0, 0);
  QTest::newRow("Красный") << "windowColourRed" << QColor(255, 0, 0);
  QTest::newRow("Тёмно-синий") << "windowColourDarkBlue" << QColor(0, 0, 128);
  QTest::newRow("Синий") << "windowColourBlue" << QColor(0, 0, 255);
  QTest::newRow("Светло-синий") << "windowColourLightBlue" << QColor(166, 202, 240);
  QTest::newRow("Фиолетовый") << "windowColourPurple" << QColor(128, 0, 128);
  QTest::newRow("Розовый") << "windowColourPink" << QColor(255, 0, 255);
  QTest::newRow("Тёмно зелёный") << "windowColourDarkGreen" << QColor(0, 128, 0);
  QTest::newRow("Зелёный") << "windowColourGreen" << QColor(0, 255, 0);
  QTest::newRow("Светло-зелёный") << "windowColourLightGreen" << QColor(192, 220, 192);
}

void MainWindowTest::windowColourIsAppliedAtOnce() {
  QFETCH(QString, item);
  QFETCH(QColor, colour);
  auto w = ShownWindow();
  WaitForStartup(*w);
  const QColor status_colour = w->Status()->palette().color(QPalette::Window);
  w->Item("windowColourPink")->trigger();  // some other colour first
  w->Item(qPrintable(item))->trigger();
  QCOMPARE(w->form->palette().color(QPalette::Window), colour);
  // The frames take the window's colour; the view, the field and the status
  // bar keep their own.
  QCOMPARE(w->Find<QWidget>("inputFrame")->palette().color(QPalette::Window), colour);
  QCOMPARE(w->DialogueView()->Background(), kSilverColour);
  QCOMPARE(w->Input()->palette().color(QPalette::Base), kSilverColour);
  QCOMPARE(w->Status()->palette().color(QPalette::Window), status_colour);
  const QMenu* n21 = w->Find<QMenu>("windowColourMenu");
  for (const QAction* a : n21->actions()) QVERIFY2(!a->isChecked(), qPrintable(a->objectName()));
}

void MainWindowTest::fontColoursSetTheCodesOfNewLines_data() {
  QTest::addColumn<bool>("user");
  QTest::addColumn<QString>("item");
  QTest::addColumn<int>("code");
  QTest::addColumn<QColor>("colour");
  const char* user_items[] = {"userColourWindow", "userColourBlack", "userColourWhite",
                              "userColourYellow", "userColourRed",   "userColourBlue"};
  const char* cpu_items[] = {"cpuColourWindow", "cpuColourBlack", "cpuColourWhite",
                             "cpuColourYellow", "cpuColourRed",   "cpuColourBlue"};
  const QColor colours[] = {kSilverColour,       Qt::black,         Qt::white,
                            QColor(255, 255, 0), QColor(255, 0, 0), QColor(0, 0, 255)};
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
  for (const char* menu : {"userColourMenu", "cpuColourMenu"}) {
    for (const QAction* a : w->Find<QMenu>(menu)->actions()) QVERIFY(!a->isChecked());
  }
  w->Item(qPrintable(item))->trigger();
  const auto& state = w->conversation.memory();
  QCOMPARE(int(user ? state.user_colour_code : state.cpu_colour_code), code);
  QCOMPARE(int(user ? state.cpu_colour_code : state.user_colour_code), user ? 3 : 2);
  for (const QAction* a : w->Find<QMenu>(user ? "userColourMenu" : "cpuColourMenu")->actions()) {
    QCOMPARE(a->isChecked(), a->objectName() == item);
  }
  for (const QAction* a : w->Find<QMenu>(user ? "cpuColourMenu" : "userColourMenu")->actions())
    QVERIFY(!a->isChecked());

  Say(*w, QStringLiteral("два"));
  QCOMPARE(w->DialogueView()->LineColour(0), QColor(Qt::black));  // shown lines keep theirs
  QCOMPARE(w->DialogueView()->LineColour(1), QColor(Qt::white));
  QCOMPARE(w->DialogueView()->LineColour(user ? 2 : 3), colour);
  QCOMPARE(w->DialogueView()->LineColour(user ? 3 : 2), QColor(user ? Qt::white : Qt::black));
}

void MainWindowTest::modesSwitchTheExchangeTimer() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  QVERIFY(w->Item("modeCpuUser")->isChecked());
  QVERIFY(!w->Timer("exchangeTickTimer")->isActive());
  QCOMPARE(w->model->Period(MainTimer::kExchangeTick), std::chrono::milliseconds(3000));

  w->Item("modeCpuCpu")->trigger();
  QVERIFY(w->Item("modeCpuCpu")->isChecked());
  QVERIFY(!w->Item("modeCpuUser")->isChecked());
  QVERIFY(w->Timer("exchangeTickTimer")->isActive());
  QCOMPARE(w->Status()->PanelText(2), QStringLiteral("Режим Cpu\\Cpu"));
  QCOMPARE(w->Shown(), QStringList{"Сервис:   // Режим диалога Cpu\\Cpu."});
  QCOMPARE(w->DialogueView()->LineColour(0), QColor(0, 128, 128));

  w->Item("modeCpuUser")->trigger();
  QVERIFY(!w->Timer("exchangeTickTimer")->isActive());
  QCOMPARE(w->Status()->PanelText(2), QStringLiteral("Режим Cpu\\User"));
  QCOMPARE(w->Shown(), (QStringList{"Сервис:   // Режим диалога Cpu\\Cpu.",
                                    "Сервис:   // Режим диалога Cpu\\User.", ""}));
  QVERIFY(w->Transcript().isEmpty());
}

void MainWindowTest::choosingTheActiveModeAgainKeepsTheExchangeSchedule() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  w->Item("modeCpuCpu")->trigger();
  QTest::qWait(300);
  const int remaining = w->Timer("exchangeTickTimer")->remainingTime();
  QVERIFY(remaining <= 2800);
  // Chosen again: one more service line, and the first tick still comes when
  // it was due.
  w->Item("modeCpuCpu")->trigger();
  QVERIFY(w->Item("modeCpuCpu")->isChecked());
  QVERIFY(w->Timer("exchangeTickTimer")->isActive());
  QVERIFY(w->Timer("exchangeTickTimer")->remainingTime() <= remaining);
  QCOMPARE(w->Shown().size(), 2);
}

void MainWindowTest::exchangeTickAnswersTheExchangeFile() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  w->Item("modeCpuCpu")->trigger();  // the first tick 3 s away: ticks by hand from here on

  // No exchange file yet: reported once, however often the tick comes.
  for (int i = 0; i < 5; ++i) w->form->ExchangeTick();
  QCOMPARE(w->messages, QStringList{"Cannot open file Txt.Dat"});
  // The reason is the box's detail, never part of its message.
  QCOMPARE(w->details, QStringList{"no such file"});

  w->fs.files["Txt.Dat"] = Cp("как дела\r\n");
  Type(w->Input(), QStringLiteral("не то"));
  w->form->ExchangeTick();
  QCOMPARE(w->Shown().mid(1), (QStringList{"Как дела.", "Ясно."}));
  QCOMPARE(QString::fromStdString(Utf(w->fs.files["Txt.Dat"])), QStringLiteral("Ясно.\r\n"));
  QCOMPARE(w->Input()->text(), QString());  // emptied, though not answered
  QCOMPARE(w->model->Period(MainTimer::kExchangeTick), std::chrono::milliseconds(1000));
  QCOMPARE(w->messages.size(), 1);

  // Insert in this mode also answers the exchange buffer, not the field.
  Say(*w, QStringLiteral("другое"));
  QCOMPARE(w->Shown().at(3), QStringLiteral("Ясно."));
  QCOMPARE(w->Input()->text(), QString());
}

void MainWindowTest::sayInCpuCpuBeforeAnyExchangeStartsTheTalk() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  w->Item("modeCpuCpu")->trigger();
  QVERIFY(!w->fs.files.contains("Txt.Dat"));
  // Before any exchange the buffer holds the insult list's text: the turn
  // answers it from the insult pool and writes the first exchange file.
  Say(*w, QStringLiteral("начнём"));
  QCOMPARE(w->Transcript().size(), 2);
  QVERIFY(w->Transcript().at(0).contains(QStringLiteral("ЖЕРТВА АБОРТА")));
  QCOMPARE(w->Transcript().at(1), QStringLiteral("CPU:     Не груби."));
  QCOMPARE(Utf(w->fs.files["Txt.Dat"]), "Не груби.\r\n");
  QCOMPARE(w->Input()->text(), QString());

  // The insult list itself is untouched by the exchange.
  w->Item("modeCpuUser")->trigger();
  Say(*w, QStringLiteral("ты дура"));
  QCOMPARE(w->Shown().last(), QStringLiteral("Не груби."));
}

void MainWindowTest::cutStatusPanelShowsItsWholeTextAsTooltip() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  w->Item("modeCpuCpu")->trigger();
  w->form->ExchangeTick();  // no exchange file
  StatusBar* bar = w->Status();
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
  QSignalSpy closed(w->form.get(), &MainWindow::closed);

  w->Item("exit")->trigger();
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
  QSignalSpy closed(w->form.get(), &MainWindow::closed);
  w->form->close();
  QCOMPARE(closed.count(), 1);
  QCOMPARE(w->FileLines("Log.Dornel"), QStringList());
}

void MainWindowTest::farewellShrinksEightyStepsThenExits() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  QSignalSpy closed(w->form.get(), &MainWindow::closed);
  Say(*w, QStringLiteral("Пока"));
  QCOMPARE(w->Shown(), (QStringList{"Пока.", "Ясно."}));  // answered like any phrase
  QVERIFY(w->Timer("farewellShrinkTimer")->isActive());

  // One step by hand, before the timer's first: 3 pixels left, 2 up, 10
  // narrower, 8 shorter.
  const QRect from(w->form->pos(), w->form->size());
  w->form->FarewellShrinkTick();
  QCOMPARE(QRect(w->form->pos(), w->form->size()), from.translated(-3, -2).adjusted(0, 0, -10, -8));

  QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 5000);
  QCOMPARE(w->model->shrink_steps(), 80);
  QVERIFY(!w->Timer("farewellShrinkTimer")->isActive());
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
  QCOMPARE(w->conversation.memory().user_colour_code, 0);
  QCOMPARE(w->conversation.memory().cpu_colour_code, 0);
  QCOMPARE(w->Status()->PanelText(0), QStringLiteral("Идёт загрузка подождите..."));
  QCOMPARE(w->Status()->PanelText(1), QString());
  QVERIFY(w->Input()->isReadOnly());
  QVERIFY(!w->Button("say")->isEnabled());
  QVERIFY(w->Timer("startupLoadTimer")->isActive());
  // It keeps trying, quietly.
  QTest::qWait(300);
  QCOMPARE(w->messages.size(), 2);

  w->fs.unreadable.clear();
  WaitForStartup(*w);
  QCOMPARE(w->Status()->PanelText(0), QStringLiteral("Загрузка окончена"));
  QVERIFY(!w->Input()->isReadOnly());
  // Lines are added with no colour of their own: in the last one set.
  Say(*w, QStringLiteral("привет"));
  QCOMPARE(w->DialogueView()->LineColour(1), QColor(Qt::black));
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
  for (int i = 0; i < 100; ++i) w->form->IdleCountTick();
  QTest::qWait(300);
  QCOMPARE(w->messages.size(), 2);
  QCOMPARE(w->open_boxes.size(), size_t{1});

  // Closed: the load's streak goes on quietly; the idle remark's failures
  // started none while the box was up, so its next one is shown.
  w->CloseBoxes();
  QTest::qWait(300);
  QCOMPARE(w->messages.size(), 2);
  for (int i = 0; i < 100; ++i) w->form->IdleCountTick();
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
  QVERIFY(w->Timer("startupLoadTimer")->isActive());

  // The file can be read now: the load succeeds behind the box.
  w->fs.unreadable.clear();
  WaitForStartup(*w);
  QCOMPARE(w->Status()->PanelText(0), QStringLiteral("Загрузка окончена"));
  QVERIFY(!w->Input()->isReadOnly());
  QCOMPARE(OpenMessageBoxes().size(), 1);
  QVERIFY(w->model->box_open());
  OpenMessageBoxes().at(0)->accept();
  QTRY_VERIFY(!w->model->box_open());
}

void MainWindowTest::exchangeBoxLeavesTheExchangeTicking() {
  BoxWatchdog watchdog;
  auto w = ShownWindow({}, Boxes::kMessageBoxes);
  WaitForStartup(*w);
  // A first tick by hand answers the other copy and sets the pace; once the
  // file is gone, the ticks fail.
  w->model->SetExchangeInterval(20);
  w->Item("modeCpuCpu")->trigger();
  w->fs.files["Txt.Dat"] = Cp("здравствуй\r\n");
  w->form->ExchangeTick();
  QVERIFY(w->Transcript().contains(QStringLiteral("USER:     Здравствуй.")));
  w->fs.files.erase("Txt.Dat");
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
  QTRY_COMPARE(w->Status()->PanelText(2), QStringLiteral("Режим Cpu\\Cpu"));
  QCOMPARE(OpenMessageBoxes().size(), 1);
  OpenMessageBoxes().at(0)->accept();
  QTRY_VERIFY(!w->model->box_open());
}

void MainWindowTest::idleFailureIsReportedOncePerStreak() {
  auto w =
      ShownWindow([](FakeFileSystem& fs) { fs.unreadable.insert(FakeKnowledgePath("Pause.Dat")); });
  WaitForStartup(*w);
  for (int i = 0; i < 200; ++i) w->form->IdleCountTick();
  QCOMPARE(w->messages, QStringList{"Cannot open file Base\\Pause.Dat"});
  QCOMPARE(w->Shown(), QStringList());

  w->fs.unreadable.clear();
  w->form->IdleCountTick();  // the due remark comes now
  QCOMPARE(w->Shown(), QStringList{"Ты здесь?"});
  QCOMPARE(w->DialogueView()->LineColour(0), QColor(Qt::white));

  w->fs.unreadable.insert(FakeKnowledgePath("Pause.Dat"));
  for (int i = 0; i < 200; ++i) w->form->IdleCountTick();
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
  QSignalSpy closed(w->form.get(), &MainWindow::closed);
  const std::string path = FakeKnowledgePath(file.toStdString());
  (unwritable ? w->fs.unwritable : w->fs.unreadable).insert(path);
  w->Item("exit")->trigger();
  QCOMPARE(w->messages, QStringList{message});
  QCOMPARE(closed.count(), 0);
  QVERIFY(w->form->isVisible());
  w->fs.unreadable.clear();
  QCOMPARE(w->FileLines("Log.Dornel"), QStringList());
  // The user can try again.
  w->fs.unwritable.clear();
  w->Item("exit")->trigger();
  QCOMPARE(closed.count(), 1);
}

void MainWindowTest::farewellWhoseExitFailsStopsAfterOneReport() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  QSignalSpy closed(w->form.get(), &MainWindow::closed);
  const QRect from(w->form->pos(), w->form->size());
  w->fs.unreadable.insert(FakeKnowledgePath("Log.Dornel"));
  Say(*w, QStringLiteral("до свидания"));
  QTRY_VERIFY_WITH_TIMEOUT(!w->Timer("farewellShrinkTimer")->isActive(), 5000);
  QTest::qWait(50);
  QCOMPARE(w->messages, QStringList{"Cannot open file Base\\Log.Dornel"});
  QCOMPARE(closed.count(), 0);
  QCOMPARE(w->model->shrink_steps(), 80);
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
  QCOMPARE(w->Input()->text(), QStringLiteral("ты дурак"));
  QCOMPARE(w->Shown(), QStringList());
}

void MainWindowTest::popupMenusUseTheWindowFont() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  const QFont font = w->form->font();
  QCOMPARE(font.pointSize(), 8);
  for (const char* name : {"systemMenu", "settingsMenu", "viewBackgroundMenu", "windowColourMenu",
                           "textColourMenu", "userColourMenu", "cpuColourMenu", "modeMenu"}) {
    const QMenu* menu = w->Find<QMenu>(name);
    QVERIFY2(menu != nullptr && menu->font() == font, name);
  }
  for (QWidget* owner : {static_cast<QWidget*>(w->Input()), w->DialogueView()->viewport()}) {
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
  const MenuSeen seen = OpenContextMenu(w->Input());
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

// The model is told directly, as another view would tell it; the widgets
// follow every change of its state.
void MainWindowTest::widgetsShowWhatTheModelSays() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  MainWindowModel& model = *w->model;
  auto shown_as_the_model_says = [&] {
    const MainWindowState& state = model.state();
    QCOMPARE(w->Input()->isReadOnly(), state.input_read_only);
    QCOMPARE(w->Button("say")->isEnabled(), state.say_enabled);
    QCOMPARE(w->Item("sayShortcut")->isEnabled(), state.say_shortcut_enabled);
    QCOMPARE(w->Button("undo")->isEnabled(), state.undo_enabled);
    QCOMPARE(w->Item("undoShortcut")->isEnabled(), state.undo_shortcut_enabled);
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(w->Status()->PanelText(i), QString::fromStdString(state.panels[i]));
    }
    QCOMPARE(w->Item("modeCpuCpu")->isChecked(), state.mode_checked == DialogueMode::kCpuCpu);
    QCOMPARE(w->Item("modeCpuUser")->isChecked(), state.mode_checked == DialogueMode::kCpuUser);
    const Rgb background = state.view_background;
    QCOMPARE(w->DialogueView()->Background(), QColor(background.r, background.g, background.b));
    const Rgb window = state.window_colour.rgb;
    QCOMPARE(w->form->palette().color(QPalette::Window), QColor(window.r, window.g, window.b));
    QCOMPARE(w->Shown(), w->View());
  };
  shown_as_the_model_says();

  model.ChooseMode(DialogueMode::kCpuCpu);
  model.ChooseWindowColour(WindowColourItems()[1].choice);  // Teal
  model.ChooseUserColour(TextColour::kRed);
  QVERIFY(w->Item("userColourRed")->isChecked());
  QVERIFY(!w->Item("userColourBlack")->isChecked());
  shown_as_the_model_says();
  model.ChooseViewBackground(ViewBackground::kWhite);
  QVERIFY(w->Item("viewBackgroundWhite")->isChecked());
  model.ViewBackgroundTick();
  QCOMPARE(w->DialogueView()->Background(), QColor(Qt::white));
  model.ExchangeTick();  // no exchange file: the panel says so
  QVERIFY(w->Status()->PanelText(2).endsWith(QStringLiteral("Cannot open file Txt.Dat")));
  model.UndoLastLine();
  model.UndoLastLine();
  shown_as_the_model_says();
  QVERIFY(!w->Button("undo")->isEnabled());
}

namespace {

// The text of a menu's title or an item without its mnemonic's marker.
QString Unmarked(const QString& text) {
  QString plain;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  return plain;
}

// Presses the key of `letter`, with its text, as a keyboard of any layout does.
void PressLetter(QWidget* widget, char16_t letter, Qt::KeyboardModifiers modifiers = {}) {
  const QChar c(letter);
  QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c), modifiers);
}

// Checks that `actions` are the entries of the menu tree `entries`, in order.
void CompareMenu(const QList<QAction*>& actions, const std::vector<MenuEntry>& entries) {
  QCOMPARE(actions.size(), qsizetype(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const MenuEntry& entry = entries[i];
    const QAction* a = actions[static_cast<qsizetype>(i)];
    const QString name = QString::fromStdString(entry.name);
    QMenu* menu = a->menu();
    QCOMPARE(menu != nullptr ? menu->objectName() : a->objectName(), name);
    QCOMPARE(a->isSeparator(), entry.kind == MenuEntry::Kind::kSeparator);
    QCOMPARE(a->text(), QString::fromStdString(MarkedCaption(entry)));
    QCOMPARE(Unmarked(a->text()), QString::fromStdString(entry.caption));
    QCOMPARE(a->isCheckable(), entry.checkable);
    QCOMPARE(a->shortcut().isEmpty(), !entry.shortcut.has_value());
    if (entry.kind == MenuEntry::Kind::kMenu) {
      QVERIFY2(menu != nullptr, qPrintable(name));
      CompareMenu(menu->actions(), entry.entries);
    }
  }
}

}  // namespace

// The title, the menu tree, and each control's place, tooltip, accessible
// name and focus are the shared tables'.
void MainWindowTest::windowIsBuiltFromTheSharedTables() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  QCOMPARE(w->form->windowTitle(), QString::fromUtf8(kMainWindowTitle));
  CompareMenu(w->Find<QMenuBar>("menuBar")->actions(), MainMenu());
  QCOMPARE(w->Item("sayShortcut")->shortcut(), QKeySequence(Qt::Key_Insert));
  QCOMPARE(w->Item("undoShortcut")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));

  for (size_t i = 0; i < kMainControls; ++i) {
    const ControlLayout& layout = LayoutOf(static_cast<MainControl>(i));
    QWidget* control = w->Find<QWidget>(layout.name);
    QVERIFY2(control != nullptr, layout.name);
    QCOMPARE(control->geometry(),
             QRect(layout.box.x, layout.box.y, layout.box.width, layout.box.height));
    const Box in_window = BoxInWindow(static_cast<MainControl>(i));
    QCOMPARE(control->mapTo(w->Find<QWidget>("client"), QPoint(0, 0)),
             QPoint(in_window.x, in_window.y));
    QCOMPARE(control->toolTip(), QString::fromUtf8(layout.tooltip));
    QCOMPARE(control->accessibleName(), QString::fromUtf8(layout.accessible_name));
    const Qt::FocusPolicy policies[] = {Qt::NoFocus, Qt::ClickFocus, Qt::TabFocus, Qt::StrongFocus};
    QCOMPARE(control->focusPolicy(), policies[static_cast<int>(layout.focus)]);
    if (*layout.caption != '\0') {
      QCOMPARE(qobject_cast<QToolButton*>(control)->text(), QString::fromUtf8(layout.caption));
    }
  }
  // Screen readers find the controls by their names, the panels too.
  QAccessibleInterface* say = QAccessible::queryAccessibleInterface(w->Button("say"));
  QCOMPARE(say->text(QAccessible::Name), QStringLiteral("Сказать"));
  const QList<QLabel*> panels = w->Status()->findChildren<QLabel*>();
  QCOMPARE(panels.size(), kStatusPanels);
  for (int i = 0; i < kStatusPanels; ++i) {
    QCOMPARE(panels[i]->accessibleName(),
             QString::fromUtf8(kStatusPanelNames[static_cast<size_t>(i)]));
    if (i < kStatusPanels - 1)
      QCOMPARE(panels[i]->width(), kStatusPanelWidths[static_cast<size_t>(i)]);
  }
}

void MainWindowTest::tabMovesThroughTheInputRow() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  QWidget* input = w->Input();
  QWidget* say = w->Button("say");
  QWidget* undo = w->Button("undo");
  auto focused = [] { return QApplication::focusWidget(); };
  // Nothing typed, nothing shown: both buttons are disabled, Tab stays.
  QTest::keyClick(input, Qt::Key_Tab);
  QCOMPARE(focused(), input);
  Type(w->Input(), QStringLiteral("привет"));
  w->conversation.dialogue_view().Add(Cp("строка"));
  QTest::keyClick(input, Qt::Key_Tab);
  QCOMPARE(focused(), say);
  QTest::qWait(20);  // the refresh leaves it there
  QCOMPARE(focused(), say);
  QTest::keyClick(say, Qt::Key_Tab);
  QCOMPARE(focused(), undo);
  QTest::keyClick(undo, Qt::Key_Tab);
  QCOMPARE(focused(), input);
  QTest::keyClick(input, Qt::Key_Tab, Qt::ShiftModifier);
  QCOMPARE(focused(), undo);
  // Enter presses the focused button; Space too, as the toolkit has it.
  QTest::keyClick(undo, Qt::Key_Return);
  QCOMPARE(w->Shown(), QStringList());
  // "<" is disabled now: the focus goes back to the field.
  QTRY_COMPARE(focused(), input);
  QTest::keyClick(input, Qt::Key_Tab);
  QCOMPARE(focused(), say);
  QTest::keyClick(say, Qt::Key_Space);
  QCOMPARE(w->Shown(), (QStringList{"Привет.", "Ясно."}));
  QTRY_COMPARE(focused(), input);
}

void MainWindowTest::menusOpenByTheirMnemonicsAndF10AndEscapeOnlyClosesThem() {
  auto w = ShownWindow();
  WaitForStartup(*w);
  Type(w->Input(), QStringLiteral("фраза"));
  auto open_menu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
  struct Case {
    std::function<void()> press;
    const char* menu;
  };
  const Case cases[] = {
      {[&] { QTest::keyClick(w->Input(), Qt::Key_F10, Qt::AltModifier); }, nullptr},  // not F10
      {[&] { QTest::keyClick(w->Input(), Qt::Key_F10); }, "systemMenu"},
      {[&] { PressLetter(w->Input(), u'с', Qt::AltModifier); }, "systemMenu"},
      {[&] { PressLetter(w->Input(), u'н', Qt::AltModifier); }, "settingsMenu"},
  };
  for (const Case& c : cases) {
    c.press();
    if (c.menu == nullptr) {
      QTest::qWait(20);
      QCOMPARE(open_menu(), nullptr);
      continue;
    }
    QTRY_VERIFY(open_menu() != nullptr);
    QCOMPARE(open_menu()->objectName(), QString::fromLatin1(c.menu));
    QTest::keyClick(open_menu(), Qt::Key_Escape);
    QTRY_COMPARE(open_menu(), nullptr);
  }
  // In the open menu, an item's letter chooses it: "Настройки", "Режим",
  // "Cpu\Cpu".
  PressLetter(w->Input(), u'н', Qt::AltModifier);
  QTRY_VERIFY(open_menu() != nullptr);
  PressLetter(open_menu(), u'р');
  QTRY_COMPARE(open_menu()->objectName(), QStringLiteral("modeMenu"));
  PressLetter(open_menu(), u'c');
  QTRY_COMPARE(open_menu(), nullptr);
  QVERIFY(w->Item("modeCpuCpu")->isChecked());

  // Escape anywhere else does nothing: the field keeps its text, the window
  // stays.
  QTRY_VERIFY(w->Input()->hasFocus());
  QTest::keyClick(w->Input(), Qt::Key_Escape);
  QCOMPARE(w->Input()->text(), QStringLiteral("фраза"));
  QVERIFY(w->form->isVisible());
}

}  // namespace sobesednik

QTEST_MAIN(sobesednik::MainWindowTest)
#include "main_window_test.moc"
