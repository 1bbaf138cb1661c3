// ModuleState: what the conversation engine remembers from turn to turn.
//
// One instance lives from start to exit and is never saved; the knowledge
// files are the only lasting memory. Strings are CP1251. The cursors of the
// scans (the line looked at, its key's length, the answer drawn) carry nothing
// between turns and are locals of the scans that use them.
#pragma once

#include <cstdint>
#include <string>

namespace sobesednik {

struct ModuleState {
  std::string CurrentReply;    // the reply being given, or the last idle remark
  std::string LastReply;       // the reply of the previous turn
  std::string LastReplyUpper;  // the same, upper-cased at the start of a turn
  std::string PhraseUpper;     // the phrase of the turn, upper-cased
  int32_t IdleTicks = 0;       // silent seconds since the last turn or remark
  uint8_t UserColourCode = 0;  // colour code of the user's lines
  uint8_t CpuColourCode = 0;   // colour code of the program's lines
};

}  // namespace sobesednik
