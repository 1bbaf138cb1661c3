// The exchange editor on the offscreen platform: its window and fields, the
// interval field's key rules, arrows and bounds, the focus timer, the two
// buttons, and how the main window's exchange follows the editor's fields.
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "tests/window/window_fixture.h"
#include "window/qt/interval_field.h"

namespace sobesednik {
namespace {

using std::chrono::milliseconds;

// Types `text` key by key, each key press carrying its character.
void Type(QWidget* widget, const QString& text) {
  // Each character goes out as one press and release with Qt::Key_unknown and the character as the
  // event's text, so the widget is given the text alone, with no key code. This is how Cyrillic
  // letters and the comma reach the fields.
  for (QChar c : text)
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

template <typename T>
T* EditorChild(const WindowFixture& w, const char* name) {
  // findChild searches every descendant and not just direct children, so fields inside their group
  // boxes are found by object name. It returns nullptr when no child of type T has that name.
  return w.editor->findChild<T*>(QString::fromLatin1(name));
}

QLineEdit* PathField(const WindowFixture& w) { return EditorChild<QLineEdit>(w, "path"); }
IntervalField* IntervalOf(const WindowFixture& w) {
  return EditorChild<IntervalField>(w, "interval");
}

// A main window past its start-up load, in the Cpu\Cpu mode, its first
// exchange tick three seconds away: the test ticks by hand.
std::unique_ptr<WindowFixture> ExchangingWindow() {
  auto w = std::make_unique<WindowFixture>();
  w->form->show();
  // The wait gives the start-up load up to two seconds. On timeout it only warns, so the test goes
  // on and fails in its own later checks.
  if (!QTest::qWaitFor([&] { return !w->Timer("startupLoadTimer")->isActive(); }, 2000)) {
    qWarning("the start-up load did not finish");
  }
  // Choosing Cpu\Cpu starts the exchange timer. The tests then call ExchangeTick directly instead
  // of waiting out its first delay.
  w->Item("modeCpuCpu")->trigger();
  return w;
}

}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies rows, and the slot of
// the same name without the suffix runs once for each row.
class ExchangeEditorTest : public QObject {
  Q_OBJECT

 private slots:
  void editorIsABorderlessCentredWindowWithItsFields();
  void intervalFieldTakesOnlyItsKeys_data();
  void intervalFieldTakesOnlyItsKeys();
  void intervalFieldArrowsAndBounds_data();
  void intervalFieldArrowsAndBounds();
  void focusTimerPicksAFieldByTheDraw_data();
  void focusTimerPicksAFieldByTheDraw();
  void editorStopsTheRefreshUntilEitherButton_data();
  void editorStopsTheRefreshUntilEitherButton();
  void pathEditTakesEffectAtOnceForReadAndWrite();
  void intervalFieldIsReadClampedAtEveryTick_data();
  void intervalFieldIsReadClampedAtEveryTick();
  void exchangeFailureStaysInTheStatusBarUntilATickSucceeds();
};

void ExchangeEditorTest::editorIsABorderlessCentredWindowWithItsFields() {
  WindowFixture w;
  ExchangeEditor& editor = *w.editor;
  QVERIFY(!editor.isVisible());  // hidden until "Редактор"
  QVERIFY(editor.windowFlags().testFlag(Qt::FramelessWindowHint));
  // The editor's widget size must equal kClientSize exactly, so no frame or margin may be added to
  // it.
  QCOMPARE(editor.size(), ExchangeEditor::kClientSize);
  QCOMPARE(EditorChild<QGroupBox>(w, "pathBox")->title(), QStringLiteral("Путь файла:"));
  QCOMPARE(EditorChild<QGroupBox>(w, "intervalBox")->title(), QStringLiteral("Интервал (сек.):"));
  QCOMPARE(PathField(w)->text(), QStringLiteral("Txt.Dat"));
  QCOMPARE(PathField(w)->geometry(), QRect(8, 24, 169, 21));
  QCOMPARE(IntervalOf(w)->text(), QStringLiteral("1000"));
  QCOMPARE(IntervalOf(w)->geometry(), QRect(8, 24, 81, 22));
  QCOMPARE(EditorChild<QPushButton>(w, "ok")->text(), QStringLiteral("Хорошо"));
  QCOMPARE(EditorChild<QPushButton>(w, "cancel")->text(), QStringLiteral("Отмена"));
  QCOMPARE(EditorChild<QWidget>(w, "bevel")->geometry(),
           QRect(QPoint(0, 0), ExchangeEditor::kClientSize));

  // Tab goes path, interval, "Хорошо", "Отмена".
  QList<QWidget*> order;
  // The loop walks the focus chain once round, starting from the path field and stopping when it
  // comes back to it. It collects only widgets that accept Tab focus and have no focus proxy,
  // since a proxied widget hands its focus to another.
  QWidget* next = PathField(w);
  do {
    if (next->focusPolicy() & Qt::TabFocus && next->focusProxy() == nullptr) order << next;
    next = next->nextInFocusChain();
  } while (next != PathField(w));
  const QList<QWidget*> expected{PathField(w), IntervalOf(w), EditorChild<QPushButton>(w, "ok"),
                                 EditorChild<QPushButton>(w, "cancel")};
  // Only the first four collected widgets are compared, so any later entries in the chain do not
  // affect the result.
  QCOMPARE(order.mid(0, 4), expected);

  // "Редактор" shows it in the middle of the screen.
  w.form->show();
  w.Item("editor")->trigger();
  QVERIFY(editor.isVisible());
  QVERIFY(w.editor_model->state().editing);
  // QTRY_COMPARE retries until the centres match or its timeout passes, so centring that is
  // applied after show() still passes.
  QTRY_COMPARE(editor.frameGeometry().center(), editor.screen()->availableGeometry().center());
}

void ExchangeEditorTest::intervalFieldTakesOnlyItsKeys_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("interval");
  // In each row, `start` is set first and `typed` is then sent key by key. `text` is what the
  // field must show and `interval` is what interval() must read.
  QTest::newRow("digits") << ""
                          << "250"
                          << "250" << 250;
  QTest::newRow("letters and blanks refused") << ""
                                              << "1a 2б3"
                                              << "123" << 123;
  // Text is kept as typed even when interval() falls back: a lone sign, a negative number, a
  // fraction and empty text all read as 1.
  QTest::newRow("a sign alone reads as 1") << ""
                                           << "-"
                                           << "-" << 1;
  QTest::newRow("plus sign") << ""
                             << "+40"
                             << "+40" << 40;
  QTest::newRow("negative reads as 1") << ""
                                       << "-40"
                                       << "-40" << 1;
  QTest::newRow("decimal fraction reads as 1") << ""
                                               << "2,5"
                                               << "2,5" << 1;
  // The field is built with ',' as its separator (see the test below), so '.' is refused and "2.5"
  // becomes "25".
  QTest::newRow("other separator refused") << ""
                                           << "2.5"
                                           << "25" << 25;
  // The text itself is not cut; only the value read is held to at most 60000.
  QTest::newRow("too large reads as 60000") << ""
                                            << "600000"
                                            << "600000" << 60000;
  QTest::newRow("Enter refused") << "7"
                                 << "\r"
                                 << "7" << 7;
  QTest::newRow("empty reads as 1") << ""
                                    << ""
                                    << "" << 1;
}

void ExchangeEditorTest::intervalFieldTakesOnlyItsKeys() {
  QFETCH(QString, start);
  QFETCH(QString, typed);
  QFETCH(QString, text);
  QFETCH(int, interval);
  // The field has no parent and is never shown, so the synthetic key events go straight to it
  // without any focus handling.
  IntervalField field(QChar(','), nullptr);
  QSignalSpy changed(&field, &IntervalField::textChanged);
  field.SetText(start);
  for (QChar c : typed) {
    // In the data, '\r' stands for the Return key, which is sent as a real key code rather than as
    // text.
    if (c == QChar('\r')) {
      QTest::keyClick(&field, Qt::Key_Return);
    } else {
      Type(&field, QString(c));
    }
  }
  QCOMPARE(field.text(), text);
  QCOMPARE(field.interval(), interval);
  // The spy is checked only when a signal fired. In the empty row nothing is set or typed, so the
  // spy can be empty. When it did fire, the last emitted text must match the final text.
  if (!changed.isEmpty()) QCOMPARE(changed.last().at(0).toString(), text);

  // Pasted text is held to the same characters.
  QString pasted = QStringLiteral("12x");
  int pos = 0;
  // validate() judges "12x" Invalid as a whole. pos is only the cursor argument that validate()
  // requires.
  QCOMPARE(field.validate(pasted, pos), QValidator::Invalid);
}

void ExchangeEditorTest::intervalFieldArrowsAndBounds_data() {
  QTest::addColumn<QString>("text");
  // A key of 0 means no key is pressed; the field loses the focus instead.
  QTest::addColumn<int>("key");  // 0: the field loses the focus
  QTest::addColumn<QString>("after");
  QTest::newRow("up") << "1000" << int(Qt::Key_Up) << "1001";
  QTest::newRow("down") << "1000" << int(Qt::Key_Down) << "999";
  QTest::newRow("up at the top") << "60000" << int(Qt::Key_Up) << "60000";
  QTest::newRow("down at the bottom") << "1" << int(Qt::Key_Down) << "1";
  // The arrows step from the value as read, then clamp again. Empty reads 1 and Up gives 2; "1,5"
  // reads 1 and also gives 2; "70000" reads 60000 and Up stays at 60000.
  QTest::newRow("up from empty") << "" << int(Qt::Key_Up) << "2";
  QTest::newRow("up from a fraction") << "1,5" << int(Qt::Key_Up) << "2";
  QTest::newRow("up from beyond the top") << "70000" << int(Qt::Key_Up) << "60000";
  QTest::newRow("up from a number too large for 64 bits")
      << "99999999999999999999" << int(Qt::Key_Up) << "60000";
  QTest::newRow("down from far below") << "-99999999999999999999" << int(Qt::Key_Down) << "1";
  // On leaving, only out-of-range integers are rewritten to the nearest bound: "70000" becomes
  // 60000, and "0" or "-5" become 1. In-range text such as "+5", a fraction and empty text are
  // left as typed.
  QTest::newRow("leaving above the top") << "70000" << 0 << "60000";
  QTest::newRow("leaving at zero") << "0" << 0 << "1";
  QTest::newRow("leaving below zero") << "-5" << 0 << "1";
  QTest::newRow("leaving in range") << "+5" << 0 << "+5";
  QTest::newRow("leaving a fraction") << "1,5" << 0 << "1,5";
  QTest::newRow("leaving empty") << "" << 0 << "";
}

void ExchangeEditorTest::intervalFieldArrowsAndBounds() {
  QFETCH(QString, text);
  QFETCH(int, key);
  QFETCH(QString, after);
  QWidget window;
  // The field sits in a shown window so that it can hold the focus. The second edit gives the
  // focus somewhere to go.
  auto* field = new IntervalField(QChar(','), &window);
  auto* other = new QLineEdit(&window);
  // Moving the second edit 40 pixels down keeps it from overlapping the field.
  other->move(0, 40);
  window.show();
  // Waiting for the window to be exposed makes setFocus and the key clicks below reach a window
  // that is actually on screen.
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  field->setFocus();
  field->SetText(text);
  if (key != 0) {
    QTest::keyClick(field, Qt::Key(key));
  } else {
    // The FocusOut event is delivered to the field directly, before the focus moves, so the
    // field's leave handling runs within this call.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &leave);
    other->setFocus();
  }
  QCOMPARE(field->text(), after);
}

void ExchangeEditorTest::focusTimerPicksAFieldByTheDraw_data() {
  // Each row name gives the draw, which is the roll minus one. Even draws choose the path field
  // and odd draws the interval field; for example, roll 4 is draw 3, which chooses the interval
  // field.
  QTest::addColumn<int>("roll");  // the draw plus one
  QTest::addColumn<QString>("field");
  QTest::newRow("0: path") << 1 << "path";
  QTest::newRow("1: interval") << 2 << "interval";
  QTest::newRow("2: path") << 3 << "path";
  QTest::newRow("3: interval") << 4 << "interval";
  QTest::newRow("4: path") << 5 << "path";
  QTest::newRow("5: interval") << 6 << "interval";
}

void ExchangeEditorTest::focusTimerPicksAFieldByTheDraw() {
  QFETCH(int, roll);
  QFETCH(QString, field);
  WindowFixture w;
  w.form->show();
  w.Item("editor")->trigger();
  auto* timer = w.editor->findChild<QTimer*>(QStringLiteral("focusReturnTimer"));
  QVERIFY(timer->isActive());
  const milliseconds wait = w.editor_model->TimeUntilDue();
  // While the editor is open, the model's next due focus return is more than one second and at
  // most two seconds away.
  QVERIFY(wait > milliseconds(1000) && wait <= milliseconds(2000));

  // Whichever field had the focus, the draw decides.
  for (QWidget* before :
       {static_cast<QWidget*>(PathField(w)), static_cast<QWidget*>(IntervalOf(w))}) {
    before->setFocus();
    // The fake clock's time is set to the value SeedForDieRoll gives for this roll, so the direct
    // tick below makes a known draw. Starting from each field in turn shows that the earlier focus
    // does not matter.
    w.clock.now = SeedForDieRoll(roll);
    w.editor->FocusReturnTick();
    QCOMPARE(w.editor->focusWidget()->objectName(), field);
  }
}

void ExchangeEditorTest::editorStopsTheRefreshUntilEitherButton_data() {
  QTest::addColumn<QString>("button");
  QTest::newRow("Хорошо") << "ok";
  QTest::newRow("Отмена") << "cancel";
}

void ExchangeEditorTest::editorStopsTheRefreshUntilEitherButton() {
  QFETCH(QString, button);
  auto w = ExchangingWindow();
  QVERIFY(w->Timer("exchangeTickTimer")->isActive());
  w->Item("editor")->trigger();
  // Opening the editor switches the main window's refresh off and marks the editor as editing.
  QVERIFY(!w->model->refresh_on());
  QVERIFY(w->editor_model->state().editing);

  // Meanwhile the buttons keep their states, and a change of mode reaches the
  // exchange timer only when the editing ends; the exchange goes on ticking.
  Type(w->Input(), QStringLiteral("текст"));
  // The Say button stays disabled even though text was typed, because with the refresh off the
  // button states are not recomputed.
  QVERIFY(!w->Button("say")->isEnabled());
  w->Item("modeCpuUser")->trigger();
  // Choosing Cpu\User while editing leaves the exchange timer running; the mode change takes
  // effect only once editing ends.
  QVERIFY(w->Timer("exchangeTickTimer")->isActive());

  QTest::mouseClick(EditorChild<QPushButton>(*w, button.toLatin1().constData()), Qt::LeftButton);
  // Either button ends the editing. The refresh resumes, the focus timer stops and the editor
  // stays shown. The resumed refresh enables Say for the typed text, the deferred mode stops the
  // exchange timer, and the focus returns to the input.
  QVERIFY(w->model->refresh_on());
  QVERIFY(!w->editor_model->state().editing);
  QVERIFY(!w->editor->findChild<QTimer*>(QStringLiteral("focusReturnTimer"))->isActive());
  QVERIFY(w->editor->isVisible());  // neither button hides the editor
  QVERIFY(w->form->isVisible());
  QVERIFY(w->Button("say")->isEnabled());
  QVERIFY(!w->Timer("exchangeTickTimer")->isActive());
  QCOMPARE(w->form->focusWidget(), w->Input());

  // Opening it again: still visible, the timer runs again.
  w->Item("editor")->trigger();
  // Opening the editor again while it is still visible starts a new editing session and switches
  // the refresh off again.
  QVERIFY(w->editor_model->state().editing);
  QVERIFY(!w->model->refresh_on());
}

void ExchangeEditorTest::pathEditTakesEffectAtOnceForReadAndWrite() {
  auto w = ExchangingWindow();
  // The default file is given content so the test can check later that reads and writes went only
  // to the typed path.
  w->fs.files["Txt.Dat"] = Cp("не отсюда\r\n");
  w->Item("editor")->trigger();
  // Selecting all first makes the typed text replace "Txt.Dat". The conversation's exchange path
  // follows each key before any button is pressed.
  PathField(*w)->selectAll();
  Type(PathField(*w), QStringLiteral("Обмен\\файл.dat"));
  QCOMPARE(w->conversation.exchange_path(), Cp("Обмен\\файл.dat"));
  QTest::mouseClick(EditorChild<QPushButton>(*w, "cancel"),
                    Qt::LeftButton);  // "Отмена" undoes nothing

  // Read from the typed path, named as typed; the default file is left alone.
  w->form->ExchangeTick();
  // The failure names the path exactly as typed, with its backslash.
  QCOMPARE(w->messages, QStringList{"Cannot open file Обмен\\файл.dat"});
  // The fake filesystem stores the typed path with '/' as its separator, so the folder and file
  // are added under that spelling.
  w->fs.folders.insert("Обмен");
  w->fs.files["Обмен/файл.dat"] = Cp("как дела\r\n");
  w->form->ExchangeTick();
  // mid(1) skips the first shown line, the service line that choosing Cpu\Cpu adds to the
  // dialogue.
  QCOMPARE(w->Shown().mid(1), (QStringList{"Как дела.", "Ясно."}));
  // The answer replaces the exchange file's content entirely.
  QCOMPARE(Utf(w->fs.files["Обмен/файл.dat"]), "Ясно.\r\n");
  QCOMPARE(Utf(w->fs.files["Txt.Dat"]), "не отсюда\r\n");

  // An empty path cannot be read.
  PathField(*w)->clear();
  w->form->ExchangeTick();
  QCOMPARE(w->messages.size(), 2);
  // The previous tick succeeded, so this failure starts a new streak and opens a second box. Its
  // message ends with the empty file name.
  QCOMPARE(w->messages.last(), QStringLiteral("Cannot open file "));
}

void ExchangeEditorTest::intervalFieldIsReadClampedAtEveryTick_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("interval");
  QTest::newRow("as typed") << "250" << 250;
  QTest::newRow("empty") << "" << 1;
  QTest::newRow("a sign alone") << "-" << 1;
  QTest::newRow("zero") << "0" << 1;
  // A value past the top is read as 60000 at the tick, even though its text is left as typed.
  QTest::newRow("still being typed past the top") << "999999" << 60000;
}

void ExchangeEditorTest::intervalFieldIsReadClampedAtEveryTick() {
  QFETCH(QString, text);
  QFETCH(int, interval);
  auto w = ExchangingWindow();
  // Before any tick, the exchange period is the three-second delay set for the first tick.
  QCOMPARE(w->model->Period(MainTimer::kExchangeTick), milliseconds(3000));  // the first tick
  w->fs.files["Txt.Dat"] = Cp("привет\r\n");
  // SetText puts the text in directly, without key events; the tick reads and clamps it.
  IntervalOf(*w)->SetText(text);

  w->form->ExchangeTick();
  // A tick that reads the file successfully takes the clamped interval as its period, for example
  // 60000 for "999999".
  QCOMPARE(w->model->Period(MainTimer::kExchangeTick), milliseconds(interval));
  QVERIFY(w->Timer("exchangeTickTimer")->isActive());

  // A tick that cannot read keeps the interval it had.
  w->fs.files.erase("Txt.Dat");
  IntervalOf(*w)->SetText(QStringLiteral("4321"));
  w->form->ExchangeTick();
  // The failed read leaves the period as it was, ignoring the new 4321.
  QCOMPARE(w->model->Period(MainTimer::kExchangeTick), milliseconds(interval));
}

void ExchangeEditorTest::exchangeFailureStaysInTheStatusBarUntilATickSucceeds() {
  auto w = ExchangingWindow();
  // Three failing ticks make one streak, so only one box appears.
  for (int i = 0; i < 3; ++i) w->form->ExchangeTick();
  QCOMPARE(w->messages, QStringList{"Cannot open file Txt.Dat"});
  QCOMPARE(w->Status()->PanelText(2), QStringLiteral("Режим Cpu\\Cpu — Cannot open file Txt.Dat"));

  // The file turns up but cannot be written: the latest failure shows, and
  // it is the same streak, so no second box.
  w->fs.files["Txt.Dat"] = Cp("привет\r\n");
  w->fs.unwritable.insert("Txt.Dat");
  w->form->ExchangeTick();
  QCOMPARE(w->Status()->PanelText(2),
           QStringLiteral("Режим Cpu\\Cpu — Cannot create file Txt.Dat"));
  // The write failure continues the same streak, so the panel changes but no second box opens.
  QCOMPARE(w->messages.size(), 1);

  w->fs.unwritable.clear();
  w->form->ExchangeTick();
  // A successful tick ends the streak and clears the failure text from the panel.
  QCOMPARE(w->Status()->PanelText(2), QStringLiteral("Режим Cpu\\Cpu"));

  // A new streak is reported again.
  w->fs.files.erase("Txt.Dat");
  w->form->ExchangeTick();
  // A failure after a success starts a new streak and opens a second box.
  QCOMPARE(w->messages.size(), 2);
}

}  // namespace sobesednik

// QTEST_MAIN creates the QApplication and runs every test slot. The .moc include is needed because
// the Q_OBJECT class is declared in this .cc file.
QTEST_MAIN(sobesednik::ExchangeEditorTest)
#include "exchange_editor_test.moc"
