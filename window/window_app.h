// RunWindow: the program with its windows, from the application object to
// the end of the message loop.
#pragma once

#include "engine/clock.h"
#include "engine/conversation.h"

namespace sobesednik {

class TForm1;
class TForm2;

// Creates the application, the error reporter, the main window over
// `conversation` and the hidden exchange editor, shows the main window and
// runs the message loop until it closes. Returns the process's exit code.
int RunWindow(Conversation& conversation, Clock& clock, int& argc, char** argv);

// Joins the exchange editor to the main window: "Редактор" opens the editor,
// its buttons resume the main window's refresh and show it, and the editor's
// path and interval fields are the exchange's path and interval from now on,
// every edit taking effect at once.
void ConnectExchangeEditor(TForm1& main, TForm2& editor, Conversation& conversation);

}  // namespace sobesednik
