// Advice to the operating system on how to back large blocks of memory.
//
// A block that a knowledge file's bytes or text are written into once, tens
// of megabytes at a time, costs a page fault for every 4 KiB page it
// touches first; backed by 2 MiB pages it costs one fault for each of those.
#pragma once

#include <cstddef>

namespace sobesednik {

// Asks for the whole 2 MiB pages inside the `size` bytes at `data` to be
// backed by huge pages, where the system gives them on request (Linux's
// transparent huge pages); a block under 8 MiB is left as it is. Changes
// nothing that can be seen: advice the system does not take, or a system
// without such pages (Windows, where they need a privilege the program does
// not ask for), leaves ordinary pages.
void AdviseHugePages(char* data, size_t size);

}  // namespace sobesednik
