// Huge-page advice on Windows: none is given. Large pages there are locked
// memory that needs the "Lock pages in memory" privilege, which the program
// neither has nor asks for, so a block keeps ordinary pages.
#include "platform/memory_advice.h"

namespace sobesednik {

void AdviseHugePages(char*, size_t) {}

}  // namespace sobesednik
