// TForm2: the exchange editor ("Редактор"), a small borderless window with
// the exchange path and the exchange interval.
//
// Nothing is copied or confirmed: the two fields are the settings, and every
// edit takes effect at once through pathChanged and intervalChanged. While
// the editor is being used its focus timer pulls the focus back to one of
// the two fields every two seconds; "Хорошо" and "Отмена" both end the
// editing (neither hides the window nor undoes an edit) and hand the focus
// back to the main window through editingEnded.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include "engine/clock.h"
#include "engine/random.h"

class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace sobesednik {

class IntervalField;

class TForm2 : public QWidget {
  Q_OBJECT

 public:
  // A hidden editor; `clock` seeds the focus timer's draws and must outlive
  // the window.
  explicit TForm2(Clock& clock, QWidget* parent = nullptr);

  static constexpr QSize kClientSize{305, 105};

  // The path field's text, as the user typed it.
  QString path() const;
  // The interval field's text read as milliseconds, 1 to 60000.
  int interval() const;

  // Opening the editor: the focus timer starts and the window is shown; the
  // first time it also becomes the active window. Cannot fail.
  void Open();

  // Whether the focus timer runs (from Open until a button ends editing).
  bool editing() const;

 public slots:
  // The focus timer: a draw of 0 to 5 gives the focus to the path field when
  // even, to the interval field when odd, and brings the editor forward.
  void Timer1Timer();
  void Button1Click();
  void Button2Click();

 signals:
  void pathChanged(const QString& path);
  void intervalChanged(int milliseconds);
  // A button ended the editing: the main window takes over again.
  void editingEnded();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void createControls();
  void createTimers();
  // What both buttons do.
  void EndEditing();

  Clock& clock_;
  Random random_;
  bool centred_ = false;

  QFrame* Bevel1 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  IntervalField* SpinEdit1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QTimer* Timer1 = nullptr;  // editor focus
};

}  // namespace sobesednik
