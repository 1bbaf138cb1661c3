// The interval field's rules over the exchange's interval reading.
#include "window/win32/interval_text.h"

#include <algorithm>
#include <cstdint>

#include "exchange/interval.h"
#include "platform/win32_utf16.h"

namespace sobesednik::win32 {

bool IntervalFieldTakes(wchar_t c, wchar_t decimal_separator) {
  return (c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == decimal_separator;
}

std::wstring SteppedInterval(std::wstring_view text, int steps) {
  // Far beyond the bounds a number stays beyond them after a step; held to
  // 32 bits, the sum cannot overflow.
  const int64_t value = std::clamp<int64_t>(
      ParseWholeNumber(Utf8Of(text)).value_or(kMinExchangeInterval), INT32_MIN, INT32_MAX);
  return std::to_wstring(ClampInterval(value + steps));
}

std::optional<std::wstring> IntervalOnLeaving(std::wstring_view text) {
  const std::optional<int64_t> value = ParseWholeNumber(Utf8Of(text));
  if (value && (*value < kMinExchangeInterval || *value > kMaxExchangeInterval)) {
    return std::to_wstring(ClampInterval(*value));
  }
  return std::nullopt;
}

}  // namespace sobesednik::win32
