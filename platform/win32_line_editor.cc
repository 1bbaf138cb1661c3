// LineEditor on Windows: none. The console edits the line itself (the
// cursor keys, Home and End, F7's history), and the console's input stream
// starts reading a line only once the program has printed what answers the
// one before, so the echo of a typed line never begins over a reply.
#include "platform/line_editor.h"

namespace sobesednik {

std::unique_ptr<LineEditor> OpenLineEditor(int, int, const std::string&) { return nullptr; }

}  // namespace sobesednik
