// Reading the interval field's text.
#include "exchange/interval.h"

#include <algorithm>
#include <limits>

namespace sobesednik {

// Only leading blanks are skipped: "12 " fails on its trailing blank, while "  -12" gives -12.
std::optional<int64_t> ParseWholeNumber(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Once value * 10 + digit would pass the 64-bit maximum, value becomes that maximum and stays
    // there. A negative number saturates at minus the maximum.
    value = value > (kLimit - digit) / 10 ? kLimit : value * 10 + digit;
  }
  return negative ? -value : value;
}

int ClampInterval(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, kMinExchangeInterval, kMaxExchangeInterval));
}

int ReadInterval(std::string_view text) {
  const std::optional<int64_t> value = ParseWholeNumber(text);
  // "" and "1.5" give 1, "-5" gives 1, and "99999" gives 60000.
  return value ? ClampInterval(*value) : kMinExchangeInterval;
}

}  // namespace sobesednik
