// RunWindow: the application object, one error reporter for the whole
// program, and the main window.
#include "window/window_app.h"

#include <QApplication>

#include "window/error_reporter.h"
#include "window/main_window.h"

namespace sobesednik {

int RunWindow(Conversation& conversation, int& argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("sobesednik"));
  // The window ends the program when it closes, whatever else is open.
  QApplication::setQuitOnLastWindowClosed(false);

  ErrorReporter reporter;
  TForm1 form(conversation, reporter);
  reporter.SetParent(&form);
  QObject::connect(&form, &TForm1::closed, &app, &QApplication::quit, Qt::QueuedConnection);
  form.show();
  return QApplication::exec();
}

}  // namespace sobesednik
