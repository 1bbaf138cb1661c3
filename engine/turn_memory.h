// TurnMemory: what the conversation engine remembers from turn to turn.
//
// One instance lives from start to exit and is never saved; the knowledge
// files are the only lasting memory. Strings are CP1251. The cursors of the
// scans (the line looked at, its key's length, the answer drawn) carry nothing
// between turns and are locals of the scans that use them.
#pragma once

#include <cstdint>
#include <string>

namespace sobesednik {

struct TurnMemory {
  std::string current_reply;     // the reply being given, or the last idle remark
  std::string last_reply;        // the reply of the previous turn
  std::string last_reply_upper;  // the same, upper-cased at the start of a turn
  std::string phrase_upper;      // the phrase of the turn, upper-cased
  int32_t idle_ticks = 0;        // silent seconds since the last turn or remark
  uint8_t user_colour_code = 0;  // colour code of the user's lines
  uint8_t cpu_colour_code = 0;   // colour code of the program's lines
};

}  // namespace sobesednik
