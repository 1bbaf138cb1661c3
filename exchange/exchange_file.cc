// Reading and writing the exchange file.
#include "exchange/exchange_file.h"

#include "knowledge/cp1251.h"

namespace sobesednik {

std::string ExchangeSystemPath(std::string_view field_path) {
  std::string path = Cp1251ToUtf8(field_path);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

Status ReadExchangeFile(FileSystem& fs, std::string_view field_path, std::string* text) {
  std::string bytes;
  if (field_path.empty() || !fs.ReadFile(ExchangeSystemPath(field_path), &bytes).ok()) {
    return Status::CannotOpen(field_path);
  }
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
  if (field_path.empty() || !fs.WriteFileAtomically(ExchangeSystemPath(field_path), text).ok()) {
    return Status::CannotCreate(field_path);
  }
  return Status::Ok();
}

}  // namespace sobesednik
