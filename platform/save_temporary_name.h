// The names of the temporary files that atomic saves make beside their
// targets: "<target>.tmp.<12 random letters and digits>", so that the start
// of the program can tell the leftovers of a killed save from anything else.
#pragma once

#include <cstddef>
#include <string>

namespace sobesednik {

// How many random bytes a temporary name takes.
inline constexpr size_t kSaveTemporaryRandomBytes = 12;

// The temporary name beside `path` made of the kSaveTemporaryRandomBytes
// bytes at `random`. Cannot fail. IsSaveTemporaryName (file_system.h) knows
// every name it makes.
std::string SaveTemporaryName(const std::string& path, const unsigned char* random);

}  // namespace sobesednik
