// Random bytes on Windows: the system's preferred generator (BCrypt).
#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>

#include "platform/system_random.h"

namespace sobesednik {

bool SystemRandomBytes(void* out, size_t size) {
  auto* bytes = static_cast<unsigned char*>(out);
  while (size > 0) {
    const ULONG chunk = static_cast<ULONG>(size > 0x10000000 ? 0x10000000 : size);
    if (!BCRYPT_SUCCESS(
            ::BCryptGenRandom(nullptr, bytes, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      return false;
    }
    bytes += chunk;
    size -= chunk;
  }
  return true;
}

}  // namespace sobesednik
