// The dialogue log "Base\Log.Dornel": one dated block per stretch of
// conversation, appended under the folder's lock.
//
// A block is an empty line, a line of dashes, the date and time between two
// rules, the learned-phrase figure, the transcript lines and a line of equals
// signs. The new log replaces the old one whole and atomically, so that a copy
// never loses another's block: a log as the program writes it is streamed
// through a small buffer into the new file, its ending found and the block's
// entries written after its last one, so an append takes no more memory
// however large the log is; a log in another form (plain text, another
// program's RTF) is loaded, appended to and saved whole, after which it has
// the program's form. Either way the log is read from one open file, and the
// new log is renamed over it only while it is still the file that was read
// (by identity): a log that another program replaced meanwhile is appended
// to afresh. To keep appends cheap however long the program has
// been used, a log that has grown past kLogHandOnBytes is first renamed, under the
// same lock, to a dated name beside it ("Base\Log-2026-12-15.Dornel", or
// "Log-2026-12-15-2.Dornel" and so on when that is taken), and the block
// begins a new log. A block is never split between two files.
#pragma once

#include <cstdint>

#include "engine/clock.h"
#include "knowledge/knowledge_folder.h"
#include "knowledge/line_list.h"
#include "platform/status.h"

namespace sobesednik {

// The size past which the log is handed on to a dated name.
inline constexpr uint64_t kLogHandOnBytes = uint64_t{16} << 20;

// Appends the block of `transcript`, dated by `clock`, to the dialogue log
// under the folder's lock. `log` and `words` are scratch lists (a log in
// another form than the program's, and the association file, for the
// learned-phrase figure). The log's bytes are those of the block's lines
// added to the log's and saved as the folder saves a file. On failure
// returns the lock's, load's or save's message ("Cannot open file
// Base\Log.Dornel", "Cannot create file Base\Log.Dornel"; "... the file
// changed while being read" when it was replaced at each of eight attempts)
// and the log keeps its old content; a log that could not be renamed is
// appended to where it is.
Status AppendLogBlock(KnowledgeFolder& folder, Clock& clock, const LineList& transcript,
                      LineList* log, LineList* words);

}  // namespace sobesednik
