// RunWindow: the application object, one error reporter for the whole
// program, the main window and the exchange editor.
#include "window/window_app.h"

#include <QApplication>
#include <QString>
#include <QTranslator>

#include "window/error_reporter.h"
#include "window/exchange_editor.h"
#include "window/main_window.h"
#include "window/qt_translations.h"
#include "window/text_bridge.h"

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

void ConnectExchangeEditor(TForm1& main, TForm2& editor, Conversation& conversation) {
  conversation.SetExchangePath(FromQt(editor.path()));
  main.SetExchangeInterval(editor.interval());
  QObject::connect(&editor, &TForm2::pathChanged, &main, [&conversation](const QString& path) {
    conversation.SetExchangePath(FromQt(path));
  });
  QObject::connect(&editor, &TForm2::intervalChanged, &main, &TForm1::SetExchangeInterval);
  QObject::connect(&main, &TForm1::editorRequested, &editor, &TForm2::Open);
  QObject::connect(&editor, &TForm2::editingEnded, &main, [&main] {
    main.SetRefreshOn(true);
    main.show();
  });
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

  ErrorReporter reporter;
  TForm1 form(conversation, reporter);
  reporter.SetParent(&form);
  TForm2 editor(clock);
  ConnectExchangeEditor(form, editor, conversation);
  QObject::connect(&form, &TForm1::closed, &app, &QApplication::quit, Qt::QueuedConnection);
  form.show();
  return QApplication::exec();
}

}  // namespace sobesednik
