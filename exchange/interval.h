// The exchange interval: how the interval field's text reads as a number of
// milliseconds between two exchange ticks.
//
// The field holds whatever the user has typed so far. A whole number is the
// interval; anything else (empty, a sign alone, a decimal fraction) reads as
// the lower bound. The field brings a number into range only when it loses
// the focus, but the exchange reads it clamped at every tick, so a value
// still being typed never leaves the exchange without ticks.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sobesednik {

inline constexpr int kMinExchangeInterval = 1;
inline constexpr int kMaxExchangeInterval = 60000;
inline constexpr int kInitialExchangeInterval = 1000;
// The exchange timer's interval until its first tick.
inline constexpr int kFirstExchangeTick = 3000;

// The whole number `text` spells: blanks before it, an optional sign, then
// decimal digits and nothing else. A number too large for 64 bits saturates.
// Returns nothing when `text` is not a whole number.
std::optional<int64_t> ParseWholeNumber(std::string_view text);

// The interval field's text as an interval in milliseconds, 1 to 60000: a
// whole number brought to the nearer bound, anything else the lower bound.
// Cannot fail.
int ReadInterval(std::string_view text);

// `value` brought into 1 to 60000.
int ClampInterval(int64_t value);

}  // namespace sobesednik
