// TForm2: building the exchange editor and its handlers.
#include "window/exchange_editor.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "exchange/exchange_file.h"
#include "window/centre_on_screen.h"
#include "window/control_font.h"
#include "window/cp1251_validator.h"
#include "window/interval_field.h"

namespace sobesednik {
namespace {

// The focus timer's period in milliseconds: the fields get the focus back every two seconds.
constexpr int kFocusInterval = 2000;

// A field of the editor: the platform's highlight-text colour (the colour of
// text on a selection) as its background.
void GiveFieldBackground(QWidget* field) {
  // Only Base is changed, on a copy of the field's own palette. The colour comes from the
  // application palette, so it is the platform's highlighted-text colour.
  QPalette p = field->palette();
  p.setColor(QPalette::Base, QApplication::palette().color(QPalette::HighlightedText));
  field->setPalette(p);
}

}  // namespace

// Qt::Window makes the editor a top-level window even with a parent, and the hint drops its border
// and title bar. Nothing here shows it; Open does.
TForm2::TForm2(Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), clock_(clock) {
  setObjectName(QStringLiteral("TForm2"));
  // The caption names the window to the window system; with no border it is
  // never drawn.
  setWindowTitle(QStringLiteral("Редактор"));
  // The background is the application's Button colour, and autoFillBackground makes the widget
  // paint it.
  QPalette p = palette();
  p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
  setPalette(p);
  setAutoFillBackground(true);
  setFont(ControlFont());
  // A fixed size, because every control below is placed at fixed pixel geometry inside these 305
  // by 105 pixels.
  setFixedSize(kClientSize);

  createControls();
  createTimers();
}

void TForm2::createControls() {
  // Created first, so later siblings stack above it. It covers the whole client area as a sunken
  // panel, and mouse events pass through it.
  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Bevel1->setGeometry(0, 0, kClientSize.width(), kClientSize.height());
  Bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);

  GroupBox1 = new QGroupBox(QStringLiteral("Путь файла:"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(8, 8, 185, 57);
  // The field starts with the default exchange path, read as Latin-1. The validator limits what
  // can be typed to what Cp1251Validator accepts.
  Edit1 = new QLineEdit(QString::fromLatin1(kDefaultExchangePath), GroupBox1);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(8, 24, 169, 21);
  Edit1->setValidator(new Cp1251Validator(Edit1));
  GiveFieldBackground(Edit1);
  // textChanged fires on every keystroke, so each intermediate text reaches pathChanged at once.
  connect(Edit1, &QLineEdit::textChanged, this, &TForm2::pathChanged);

  GroupBox2 = new QGroupBox(QStringLiteral("Интервал (сек.):"), this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  GroupBox2->setGeometry(200, 8, 97, 57);
  // Geometry is relative to the group box, as for Edit1.
  SpinEdit1 = new IntervalField(GroupBox2);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  SpinEdit1->setGeometry(8, 24, 81, 22);
  GiveFieldBackground(SpinEdit1);
  connect(SpinEdit1, &IntervalField::intervalChanged, this, &TForm2::intervalChanged);

  Button1 = new QPushButton(QStringLiteral("Хорошо"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(72, 72, 75, 25);
  connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
  Button2 = new QPushButton(QStringLiteral("Отмена"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(157, 72, 75, 25);
  connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);

  setTabOrder(Edit1, SpinEdit1);
  setTabOrder(SpinEdit1, Button1);
  setTabOrder(Button1, Button2);
}

void TForm2::createTimers() {
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  // Only configured here: Open starts the timer, and editing() is whether it runs.
  Timer1->setInterval(kFocusInterval);
  connect(Timer1, &QTimer::timeout, this, &TForm2::Timer1Timer);
}

QString TForm2::path() const { return Edit1->text(); }

int TForm2::interval() const { return SpinEdit1->interval(); }

bool TForm2::editing() const { return Timer1->isActive(); }

// start() on a running timer restarts it, so opening again postpones the next focus pull by a full
// period. Showing, raising and activating happen only while the window is hidden.
void TForm2::Open() {
  Timer1->start();
  if (!isVisible()) {
    show();
    raise();
    activateWindow();
  }
}

// The generator is reseeded from the UTC milliseconds of the day on every tick, and then one draw
// is taken. A draw of 4 is even and picks Edit1; a draw of 3 picks SpinEdit1. The cast gives both
// branches of ?: the type QWidget*.
void TForm2::Timer1Timer() {
  random_.Reseed(clock_.UtcMillisecondsOfDay());
  QWidget* field = random_.Next(6) % 2 == 0 ? static_cast<QWidget*>(Edit1) : SpinEdit1;
  raise();
  activateWindow();
  field->setFocus(Qt::OtherFocusReason);
}

void TForm2::Button1Click() { EndEditing(); }

void TForm2::Button2Click() { EndEditing(); }

// The signal is emitted before the timer stops, so editing() still returns true inside
// editingEnded's slots. The window stays visible.
void TForm2::EndEditing() {
  emit editingEnded();
  Timer1->stop();
}

// The base handler runs first. Centring happens on the first show only; later shows keep the
// position the window had.
void TForm2::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!centred_) {
    centred_ = true;
    CentreOnScreen(this);
  }
}

}  // namespace sobesednik
