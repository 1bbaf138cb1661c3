// The system's reasons on POSIX systems: strerror's text converted from the
// locale's encoding to CP1251 with iconv.
#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>

#include "platform/system_reason.h"

namespace sobesednik {
namespace {

// `text` as CP1251 through iconv from `codeset`; false when iconv knows no
// such conversion.
bool Converted(std::string_view text, const char* codeset, std::string* out) {
  const iconv_t conversion = ::iconv_open("CP1251", codeset);
  if (conversion == reinterpret_cast<iconv_t>(-1)) return false;
  out->clear();
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char buffer[256];
  while (in_left > 0) {
    char* to = buffer;
    size_t to_left = sizeof buffer;
    const size_t done = ::iconv(conversion, &in, &in_left, &to, &to_left);
    out->append(buffer, static_cast<size_t>(to - buffer));
    if (done == static_cast<size_t>(-1) && errno != E2BIG) {
      // A character CP1251 has not (EILSEQ on a whole character), a byte
      // that is none (EILSEQ), or one cut short at the end (EINVAL): one
      // "?" for it, and on past its first byte; the rest of a character
      // follows as more bytes of it, which the next rounds skip in turn.
      *out += '?';
      ++in;
      --in_left;
      while (in_left > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80 &&
             std::strcmp(codeset, "UTF-8") == 0) {
        ++in;
        --in_left;
      }
    }
  }
  ::iconv_close(conversion);
  return true;
}

}  // namespace

std::string ReasonInCp1251(std::string_view text, const char* codeset) {
  std::string reason;
  if (!Converted(text, codeset, &reason)) {
    // An encoding iconv does not know: ASCII is ASCII in all of them.
    reason.clear();
    for (const char c : text) reason += static_cast<unsigned char>(c) < 0x80 ? c : '?';
  }
  return reason;
}

std::string SystemReason(int error) {
  std::string reason = ReasonInCp1251(std::strerror(error), nl_langinfo(CODESET));
  LowerFirstLetter(&reason);
  return reason;
}

}  // namespace sobesednik
