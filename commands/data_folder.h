// The data folder a knowledge command works on: the folder that holds "Base".
#pragma once

#include <optional>
#include <string>

namespace sobesednik {

// The folder given with --data when there is one, else the working folder
// ("."). Never fails; a folder without "Base" is reported by the first load.
std::string ChooseDataFolder(const std::optional<std::string>& data_option);

}  // namespace sobesednik
