// RunWindow: the application object, the two models and their windows, and
// one set of error boxes for the whole program.
#include "window/qt/window_app.h"

#include <QApplication>
#include <QString>
#include <QTranslator>

#include "window/exchange_editor_model.h"
#include "window/main_window_model.h"
#include "window/qt/error_boxes.h"
#include "window/qt/exchange_editor.h"
#include "window/qt/main_window.h"
#include "window/qt/qt_translations.h"

#ifndef SOBESEDNIK_APP_ID
#define SOBESEDNIK_APP_ID "sobesednik"
#endif

namespace sobesednik {

QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/%1x%1/apps/sobesednik.png").arg(size), QSize(size, size));
  }
  return icon;
}

int RunWindow(Conversation& conversation, Clock& clock, int& argc, char** argv) {
  QApplication app(argc, argv);
  // The application name is the window class on X11 (the desktop entry's
  // StartupWMClass); the desktop file name is the application id on Wayland.
  QApplication::setApplicationName(QStringLiteral("sobesednik"));
  QApplication::setDesktopFileName(QStringLiteral(SOBESEDNIK_APP_ID));
  QApplication::setWindowIcon(ProgramIcon());
  // The main window ends the program when it closes, whatever else is open.
  QApplication::setQuitOnLastWindowClosed(false);
  // Without the file Qt's own texts stay English, and the program goes on.
  QTranslator qt_texts;
  InstallQtTranslations(qt_texts, QtTranslationsDirectory());

  MainWindowModel model(conversation, clock);
  ExchangeEditorModel editor_model(clock, clock);
  JoinExchangeEditor(model, editor_model, conversation);
  ErrorBoxes boxes;
  MainWindow window(model, boxes);
  boxes.SetParent(&window);
  ExchangeEditor editor(editor_model);
  QObject::connect(&window, &MainWindow::closed, &app, &QApplication::quit, Qt::QueuedConnection);
  window.show();
  return QApplication::exec();
}

}  // namespace sobesednik
