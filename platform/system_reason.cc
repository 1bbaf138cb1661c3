// What the system's reasons share on every system: the small first letter.
#include "platform/system_reason.h"

namespace sobesednik {

void LowerFirstLetter(std::string* reason) {
  if (reason->empty()) return;
  auto& first = reinterpret_cast<unsigned char&>((*reason)[0]);
  if ((first >= 'A' && first <= 'Z') || (first >= 0xC0 && first <= 0xDF)) {
    first = static_cast<unsigned char>(first + 0x20);
  } else if (first == 0xA8) {
    first = 0xB8;
  }
}

}  // namespace sobesednik
