// The data folder a knowledge command works on: the folder that holds "Base".
#pragma once

#include <optional>
#include <string>

#include "commands/command_io.h"
#include "platform/status.h"

namespace sobesednik {

// Puts in *folder the folder whose "Base" the command works on, for the
// --data value `data_option` (nullopt when absent): the answer of
// io.choose_folder when the program set one, else `data_option` itself or the
// working folder ("."); and says on standard error which folder it is and
// why, in the console's words. On failure (the chooser's: a missing --data folder,
// no home folder, no starter knowledge) returns its message and leaves
// *folder as it was; nothing of the knowledge has been touched then.
Status CommandDataFolder(const CommandIo& io, const std::optional<std::string>& data_option,
                         std::string* folder);

}  // namespace sobesednik
