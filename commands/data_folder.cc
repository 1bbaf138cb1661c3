// The data folder of the knowledge commands.
#include "commands/data_folder.h"

namespace sobesednik {

Status CommandDataFolder(const CommandIo& io, const std::optional<std::string>& data_option,
                         std::string* folder) {
  if (io.choose_folder) return io.choose_folder(data_option, folder);
  *folder = data_option ? *data_option : std::string(".");
  return Status::Ok();
}

}  // namespace sobesednik
