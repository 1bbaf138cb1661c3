// RunWindow: the program with its windows, from the application object to
// the end of the message loop.
#pragma once

#include <QIcon>

#include "engine/clock.h"
#include "engine/conversation.h"

namespace sobesednik {

class TForm1;
class TForm2;

// Creates the application (named as the desktop entry and the icon are, so
// desktops match its windows to them), the error reporter, the main window over
// `conversation` and the hidden exchange editor, shows the main window and
// runs the message loop until it closes. Returns the process's exit code.
int RunWindow(Conversation& conversation, Clock& clock, int& argc, char** argv);

// The program's icon in every size drawn for it (16 to 256 pixels), from the
// resources compiled into the program; cannot fail.
QIcon ProgramIcon();

// Joins the exchange editor to the main window: "Редактор" opens the editor,
// its buttons resume the main window's refresh and show it, and the editor's
// path and interval fields are the exchange's path and interval from now on,
// every edit taking effect at once.
void ConnectExchangeEditor(TForm1& main, TForm2& editor, Conversation& conversation);

}  // namespace sobesednik
