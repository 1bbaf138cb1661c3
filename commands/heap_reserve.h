// Reserving the heap for a large piece of work, backed by huge pages.
//
// Every page of memory a process touches for the first time costs it a
// fault, and on a virtual machine a fault can cost tens of microseconds:
// learning from a large text touches tens of megabytes, so its faults once
// cost more than all its reading, learning and writing together. A heap
// grown once by the size of the work and advised to the kernel as huge-page
// memory takes one fault for every 2 MiB instead of every 4 KiB.
#pragma once

#include <cstddef>

namespace sobesednik {

// Makes room at the heap's top for at least `bytes` (rounded up to whole
// huge pages), growing it now if it has less, keeps it grown, lets large
// blocks come from it too, and advises the kernel to back that room with
// huge pages. The heap's settings stay so for the
// rest of the process; a later, smaller reservation does not lower them. Where the C library or the kernel offers none of this
// (another C library, huge pages switched off, a sanitizer's allocator),
// nothing changes and allocation works as before. Never fails.
void ReserveHeap(size_t bytes);

}  // namespace sobesednik
