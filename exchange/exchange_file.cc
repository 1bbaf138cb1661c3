// Reading and writing the exchange file.
#include "exchange/exchange_file.h"

#include "text/cp1251.h"

namespace sobesednik {
namespace {

// The exchange file is one line of a few hundred bytes at most: anything
// much larger is not a reply, and is refused rather than read in part. A
// symbolic link in its place (which whoever can write the folder can plant)
// is refused too, so the copy never reads out a file it was pointed at.
constexpr ReadLimits kExchangeLimits{kMaxExchangeFileSize, "64 KiB", true, false};

}  // namespace

std::string ExchangeSystemPath(std::string_view field_path) {
  std::string path = Cp1251ToUtf8(field_path);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

Status ReadExchangeFile(FileSystem& fs, std::string_view field_path, std::string* text) {
  if (field_path.empty()) return Status::CannotOpen(field_path);
  FileBytes read;
  if (Status s = fs.ReadFile(ExchangeSystemPath(field_path), kExchangeLimits, &read); !s.ok()) {
    return Status::CannotOpen(field_path).WithReason(s.reason());
  }
  const std::string_view bytes = read.view();
  std::string normalised;
  normalised.reserve(bytes.size() + 16);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      normalised += "\r\n";
    } else {
      normalised += c;
    }
  }
  *text = std::move(normalised);
  return Status::Ok();
}

Status WriteExchangeFile(FileSystem& fs, std::string_view field_path, std::string_view text) {
  if (field_path.empty()) return Status::CannotCreate(field_path);
  const std::string path = ExchangeSystemPath(field_path);
  // Refused as the read refuses them; the save itself looks once more right
  // before its rename, for what took the path's place meanwhile.
  FileStat stat;
  if (fs.Stat(path, &stat).ok()) {
    if (stat.symbolic_link) return Status::CannotCreate(field_path).WithReason("a symbolic link");
    if (stat.kind != FileKind::kRegular) {
      return Status::CannotCreate(field_path).WithReason("not a regular file");
    }
  }
  if (Status s = fs.ReplaceFileBytes(path, text); !s.ok()) {
    return Status::CannotCreate(field_path).WithReason(s.reason());
  }
  return Status::Ok();
}

}  // namespace sobesednik
