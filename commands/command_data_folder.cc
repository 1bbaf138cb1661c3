// The data folder of the knowledge commands.
#include "commands/command_data_folder.h"

namespace sobesednik {

Status CommandDataFolder(const CommandIo& io, const std::optional<std::string>& data_option,
                         std::string* folder) {
  std::string chosen, description;
  if (io.choose_folder) {
    // A failing chooser returns before anything is printed or *folder is touched.
    if (Status s = io.choose_folder(data_option, &chosen, &description); !s.ok()) return s;
  } else {
    chosen = data_option ? *data_option : std::string(".");
    description = "sobesednik: data folder " + chosen +
                  (data_option ? " (given with --data)\n" : " (the working folder)\n");
  }
  // The folder line goes to standard error in both cases, so standard output carries only the
  // command's own output.
  io.err(description);
  *folder = std::move(chosen);
  return Status::Ok();
}

}  // namespace sobesednik
