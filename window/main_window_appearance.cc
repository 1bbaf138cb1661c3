// TForm1: the colour menus. "Цвет фона 1" sets the dialog view's background
// one Timer5 tick after the choice; "Цвет фона 2" colours the window at once;
// "Цвет шрифта" sets the colour codes of the user's and the program's lines.
#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolTip>
#include <array>

#include "window/dialog_view_widget.h"
#include "window/main_window.h"
#include "window/menu_popup.h"

namespace sobesednik {
namespace {

using Handler = void (TForm1::*)();

// One row of the "Цвет фона 2" table: the action's object name, its caption as UTF-8 text
// (converted with fromUtf8 when the menu is built), and the TForm1 slot that the item's triggered
// signal is connected to.
struct WindowColourItem {
  const char* name;
  const char* caption;
  Handler handler;
};

// "Цвет фона 2", after "Window" and its separator.
const std::array<WindowColourItem, 19>& WindowColourItems() {
  // Built on the first call and shared by every later one. The 19 rows come in the order the items
  // appear in the menu, and the count in the type must equal the number of rows listed.
  static const std::array<WindowColourItem, 19> items{{
      {"eal1", "Teal", &TForm1::eal1Click},           {"Aqua1", "Aqua", &TForm1::Aqua1Click},
      {"Black2", "Чёрный", &TForm1::Black2Click},     {"N30", "Серый", &TForm1::N30Click},
      {"N32", "Чуть ли не белый", &TForm1::N32Click}, {"N24", "Белый", &TForm1::N24Click},
      {"N18", "Тёмно-жёлтый", &TForm1::N18Click},     {"N25", "Жёлтый", &TForm1::N25Click},
      {"N17", "Светло-жёлтый", &TForm1::N17Click},    {"N19", "Тёмно-красный", &TForm1::N19Click},
      {"N26", "Красный", &TForm1::N26Click},          {"N22", "Тёмно-синий", &TForm1::N22Click},
      {"Blue2", "Синий", &TForm1::Blue2Click},        {"N27", "Светло-синий", &TForm1::N27Click},
      {"N20", "Фиолетовый", &TForm1::N20Click},       {"N28", "Розовый", &TForm1::N28Click},
      {"N23", "Тёмно зелёный", &TForm1::N23Click},    {"N29", "Зелёный", &TForm1::N29Click},
      {"N31", "Светло-зелёный", &TForm1::N31Click},
  }};
  return items;
}

// Appends an action captioned `caption` to the end of `menu`, gives it an object name and sets
// whether it can carry a check mark. The returned action is owned by the menu.
QAction* AddItem(QMenu* menu, const char* name, const QString& caption, bool checkable) {
  QAction* a = menu->addAction(caption);
  // Every name given here is plain ASCII, so fromLatin1 converts it unchanged.
  a->setObjectName(QString::fromLatin1(name));
  a->setCheckable(checkable);
  return a;
}

void AddSeparator(QMenu* menu, const char* name) {
  // Separators get object names too, so each element the menus hold is named.
  menu->addSeparator()->setObjectName(QString::fromLatin1(name));
}

}  // namespace

// Three checkable items, with Window1 checked at the start. They are stored in the members
// Window1, N8 and N9 because ChooseBackground1 and Timer5Timer read their marks later.
QMenu* TForm1::createBackground1Menu() {
  auto* N6 = new MenuPopup(QStringLiteral("Цвет фона 1"), this);
  N6->setObjectName(QStringLiteral("N6"));
  Window1 = AddItem(N6, "Window1", QStringLiteral("Window"), true);
  Window1->setChecked(true);
  AddSeparator(N6, "N35");
  N8 = AddItem(N6, "N8", QStringLiteral("Чёрный"), true);
  N9 = AddItem(N6, "N9", QStringLiteral("Белый"), true);
  // Each click goes through ChooseBackground1, which leaves exactly one of the three items
  // checked.
  connect(Window1, &QAction::triggered, this, &TForm1::Window1Click);
  connect(N8, &QAction::triggered, this, &TForm1::N8Click);
  connect(N9, &QAction::triggered, this, &TForm1::N9Click);
  return N6;
}

QMenu* TForm1::createBackground2Menu() {
  auto* N21 = new MenuPopup(QStringLiteral("Цвет фона 2"), this);
  N21->setObjectName(QStringLiteral("N21"));
  // The items of this menu are not checkable and carry no mark. Window4 stays local because no
  // later code refers to it.
  QAction* Window4 = AddItem(N21, "Window4", QStringLiteral("Window"), false);
  connect(Window4, &QAction::triggered, this, &TForm1::Window4Click);
  AddSeparator(N21, "N16");
  // Adds the table's rows in order and connects each one through its member-function pointer.
  for (const WindowColourItem& item : WindowColourItems()) {
    QAction* a = AddItem(N21, item.name, QString::fromUtf8(item.caption), false);
    connect(a, &QAction::triggered, this, item.handler);
  }
  return N21;
}

// `user` selects one of two menus: User1 (Window2 … Blue1) for the user's lines, or Cpu1 (Window3,
// N10 … N14) for the program's lines. The two menus share the captions by position.
QMenu* TForm1::createFontColourMenu(bool user) {
  auto* menu = new MenuPopup(user ? QStringLiteral("User") : QStringLiteral("Cpu"), this);
  menu->setObjectName(user ? QStringLiteral("User1") : QStringLiteral("Cpu1"));
  struct Item {
    const char* name;
    // Points at the TForm1 member that receives the new action, so that ChooseUserColour and
    // ChooseCpuColour can later pass the same actions to CheckOnly.
    QAction** slot;
    Handler handler;
  };
  const std::array<Item, 6> items =
      user ? std::array<Item, 6>{{{"Window2", &Window2, &TForm1::Window2Click},
                                  {"Black1", &Black1, &TForm1::Black1Click},
                                  {"White1", &White1, &TForm1::White1Click},
                                  {"Yellow1", &Yellow1, &TForm1::Yellow1Click},
                                  {"Red1", &Red1, &TForm1::Red1Click},
                                  {"Blue1", &Blue1, &TForm1::Blue1Click}}}
           : std::array<Item, 6>{{{"Window3", &Window3, &TForm1::Window3Click},
                                  {"N10", &N10, &TForm1::N10Click},
                                  {"N11", &N11, &TForm1::N11Click},
                                  {"N12", &N12, &TForm1::N12Click},
                                  {"N13", &N13, &TForm1::N13Click},
                                  {"N14", &N14, &TForm1::N14Click}}};
  // The i-th item gets kCaptions[i]. The click handlers send colour code i + 1, so "Window" is 1
  // and "Синий" is 6.
  static const char* const kCaptions[] = {"Window", "Чёрный",  "Белый",
                                          "Жёлтый", "Красный", "Синий"};
  for (size_t i = 0; i < items.size(); ++i) {
    *items[i].slot = AddItem(menu, items[i].name, QString::fromUtf8(kCaptions[i]), true);
    connect(*items[i].slot, &QAction::triggered, this, items[i].handler);
    // Only "Window" is followed by a separator, which sets it apart from the five named colours
    // (N33 in User1, N34 in Cpu1). No item in these menus starts out checked.
    if (i == 0) AddSeparator(menu, user ? "N33" : "N34");
  }
  return menu;
}

// Checks `chosen` and clears every other item in the list, so at most one stays checked; if
// `chosen` is not in the list, all of them are cleared. This also restores the mark on a checked
// item that a click has just toggled off.
void TForm1::CheckOnly(QAction* chosen, std::initializer_list<QAction*> items) {
  for (QAction* item : items) item->setChecked(item == chosen);
}

// --- "Цвет фона 1"

void TForm1::ChooseBackground1(QAction* item) {
  // Choosing an item only moves the mark. QTimer::start restarts a timer that is already running,
  // so several quick choices produce one tick that uses the last mark.
  CheckOnly(item, {Window1, N8, N9});
  Timer5->start();
}

void TForm1::Window1Click() { ChooseBackground1(Window1); }
void TForm1::N8Click() { ChooseBackground1(N8); }
void TForm1::N9Click() { ChooseBackground1(N9); }

// Applies the background of whichever item is checked: Window1 gives kSilver, N8 black and N9
// white. Stopping the timer limits this to one tick per choice.
void TForm1::Timer5Timer() {
  if (Window1->isChecked()) RichEdit1->SetBackground(kSilver);
  if (N8->isChecked()) RichEdit1->SetBackground(Qt::black);
  if (N9->isChecked()) RichEdit1->SetBackground(Qt::white);
  Timer5->stop();
}

// --- "Цвет фона 2"

void TForm1::SetWindowColour(const QColor& colour) {
  // Only the Window role of a copy of the palette is changed, so every other role keeps its value
  // when the palette is set back.
  QPalette p = palette();
  p.setColor(QPalette::Window, colour);
  setPalette(p);
}

void TForm1::Window4Click() { SetWindowColour(kSilver); }
// Every handler except N17Click passes a fixed RGB value, in the same order as the table rows.
void TForm1::eal1Click() { SetWindowColour(QColor(0, 128, 128)); }
void TForm1::Aqua1Click() { SetWindowColour(QColor(0, 255, 255)); }
void TForm1::Black2Click() { SetWindowColour(QColor(0, 0, 0)); }
void TForm1::N30Click() { SetWindowColour(QColor(128, 128, 128)); }
void TForm1::N32Click() { SetWindowColour(QColor(255, 251, 240)); }
void TForm1::N24Click() { SetWindowColour(QColor(255, 255, 255)); }
void TForm1::N18Click() { SetWindowColour(QColor(128, 128, 0)); }
void TForm1::N25Click() { SetWindowColour(QColor(255, 255, 0)); }
// "Светло-жёлтый" is the platform's tooltip background.
void TForm1::N17Click() { SetWindowColour(QToolTip::palette().color(QPalette::ToolTipBase)); }
void TForm1::N19Click() { SetWindowColour(QColor(128, 0, 0)); }
void TForm1::N26Click() { SetWindowColour(QColor(255, 0, 0)); }
void TForm1::N22Click() { SetWindowColour(QColor(0, 0, 128)); }
void TForm1::Blue2Click() { SetWindowColour(QColor(0, 0, 255)); }
void TForm1::N27Click() { SetWindowColour(QColor(166, 202, 240)); }
void TForm1::N20Click() { SetWindowColour(QColor(128, 0, 128)); }
void TForm1::N28Click() { SetWindowColour(QColor(255, 0, 255)); }
void TForm1::N23Click() { SetWindowColour(QColor(0, 128, 0)); }
void TForm1::N29Click() { SetWindowColour(QColor(0, 255, 0)); }
void TForm1::N31Click() { SetWindowColour(QColor(192, 220, 192)); }

// --- "Цвет шрифта"

void TForm1::ChooseUserColour(QAction* item, uint8_t code) {
  // Moves the mark within User1 and hands the code to conversation_. For example, Yellow1 is the
  // fourth item, so it sends 4.
  CheckOnly(item, {Window2, Black1, White1, Yellow1, Red1, Blue1});
  conversation_.SetUserColourCode(code);
}

void TForm1::ChooseCpuColour(QAction* item, uint8_t code) {
  // Does the same for the program's lines, using the items of Cpu1.
  CheckOnly(item, {Window3, N10, N11, N12, N13, N14});
  conversation_.SetCpuColourCode(code);
}

void TForm1::Window2Click() { ChooseUserColour(Window2, 1); }
void TForm1::Black1Click() { ChooseUserColour(Black1, 2); }
void TForm1::White1Click() { ChooseUserColour(White1, 3); }
void TForm1::Yellow1Click() { ChooseUserColour(Yellow1, 4); }
void TForm1::Red1Click() { ChooseUserColour(Red1, 5); }
void TForm1::Blue1Click() { ChooseUserColour(Blue1, 6); }
void TForm1::Window3Click() { ChooseCpuColour(Window3, 1); }
void TForm1::N10Click() { ChooseCpuColour(N10, 2); }
void TForm1::N11Click() { ChooseCpuColour(N11, 3); }
void TForm1::N12Click() { ChooseCpuColour(N12, 4); }
void TForm1::N13Click() { ChooseCpuColour(N13, 5); }
void TForm1::N14Click() { ChooseCpuColour(N14, 6); }

}  // namespace sobesednik
