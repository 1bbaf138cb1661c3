// The data folder of the knowledge commands.
#include "commands/data_folder.h"

namespace sobesednik {

std::string ChooseDataFolder(const std::optional<std::string>& data_option) {
  return data_option ? *data_option : std::string(".");
}

}  // namespace sobesednik
