// The input field's rules for a phrase that comes from elsewhere than the
// field itself, such as the exchange file: what the field could never hold
// is left out of it.
#pragma once

#include <string>
#include <string_view>

#include "engine/typed_phrase.h"

namespace sobesednik {

// The phrase the input field would hold for the CP1251 text `text`: made one
// line (see OneLine), every control character but the tab left out (C0, DEL
// and byte 0x98, the C1 control CP1251 can hold), and cut to
// kLongestTypedPhrase characters. Cannot fail.
std::string InputFieldPhrase(std::string_view text);

}  // namespace sobesednik
