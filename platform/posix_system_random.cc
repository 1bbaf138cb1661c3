// Random bytes on Linux: getrandom(2), not waiting for the pool.
#include <sys/random.h>

#include <cerrno>

#include "platform/system_random.h"

namespace sobesednik {

bool SystemRandomBytes(void* out, size_t size) {
  auto* bytes = static_cast<unsigned char*>(out);
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::getrandom(bytes + got, size - got, GRND_NONBLOCK);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace sobesednik
