// ReadWhole: a file read whole into a string, for tests that compare what a
// file holds.
#pragma once

#include <string>

#include "platform/file_system.h"

namespace sobesednik {

// Reads the file with fs.ReadFile within `limits` and replaces *contents
// with its bytes. On failure returns the read's and leaves *contents as it
// was.
inline Status ReadWhole(FileSystem& fs, const std::string& path, const ReadLimits& limits,
                        std::string* contents) {
  FileBytes bytes;
  if (Status s = fs.ReadFile(path, limits, &bytes); !s.ok()) return s;
  contents->assign(bytes.view());
  return Status::Ok();
}

}  // namespace sobesednik
