// Random bytes from the operating system: for the names of temporary files
// and the seeds of hash tables, which no one must be able to guess.
#pragma once

#include <cstddef>

namespace sobesednik {

// Fills `size` bytes at `out` from the system's random source without
// waiting for it to gather entropy. Returns false when it has none to give
// (early in a boot) or refuses; the bytes are then unspecified.
bool SystemRandomBytes(void* out, size_t size);

}  // namespace sobesednik
