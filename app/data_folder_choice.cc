// Choosing the data folder and giving it the starter knowledge.
#include "app/data_folder_choice.h"

#include <filesystem>
#include <string_view>
#include <vector>

#include "app/process.h"
#include "exchange/exchange_file.h"
#include "platform/shown_path.h"
#include "text/cp1251.h"
#ifdef _WIN32
#include "platform/win32_paths.h"
#endif

namespace sobesednik {
namespace {

// The name under which a copy of the starter knowledge is gathered before it
// becomes "Base" in one rename, so no start ever sees half a copy as "Base".
constexpr const char* kStagingName = "Base.new";

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string Join(const std::string& folder, std::string_view name) {
  if (!folder.empty() && folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

// Whether `folder` holds a folder "Base" in any letter case, as the knowledge
// folder matches its names.
bool HoldsBase(FileSystem& fs, const std::string& folder) {
  std::vector<std::string> names;
  if (!fs.ListFolder(folder, &names).ok()) return false;
  std::vector<std::string> ignored;
  for (const std::string& name : names) {
    if (SameIgnoringAsciiCase(name, "Base") && fs.ListFolder(Join(folder, name), &ignored).ok()) {
      return true;
    }
  }
  return false;
}

// Whether `path` is absolute: from the top ("/"), or on Windows from a
// drive's top ("C:/").
bool IsAbsolute(std::string_view path) {
  return path.starts_with('/') ||
         (path.size() >= 3 && path[1] == ':' && (path[2] == '/' || path[2] == '\\'));
}

#ifdef _WIN32
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Where the share's top ends in a network path ("\\server\share\d", either
// separator): the size of "\\server\share"; 0 when `path` is no such path.
size_t ShareRootSize(std::string_view path) {
  if (path.size() < 3 || !IsSeparator(path[0]) || !IsSeparator(path[1]) || IsSeparator(path[2]) ||
      IsVerbatimPath(path)) {
    return 0;
  }
  size_t server_end = 2;
  while (server_end < path.size() && !IsSeparator(path[server_end])) ++server_end;
  size_t share_end = server_end + 1;
  while (share_end < path.size() && !IsSeparator(path[share_end])) ++share_end;
  return share_end > server_end + 1 ? share_end : 0;
}

// The share's top of a network path as the program writes it,
// "//server/share", followed by the parts of `rest` with "." and ".."
// resolved by name, as Windows resolves them: never above the share.
std::string UnderShare(std::string_view path, size_t root_size, std::string_view rest) {
  std::string root(path.substr(0, root_size));
  for (char& c : root) {
    if (c == '\\') c = '/';
  }
  std::vector<std::string_view> parts;
  for (size_t at = 0; at <= rest.size();) {
    size_t end = at;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view part = rest.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  for (const std::string_view part : parts) root += "/" + std::string(part);
  return root;
}

bool HasDrive(std::string_view path) { return path.size() >= 2 && path[1] == ':'; }
#endif

// Creates `path` and every missing folder above it (a drive, "C:", exists).
Status CreateFolders(FileSystem& fs, const std::string& path) {
  size_t first = path.size() >= 3 && path[1] == ':' ? 3 : 1;
#ifdef _WIN32
  // Nor does a network share's top, which is no folder to make.
  if (const size_t root = ShareRootSize(path); root > 0) first = root + 1;
#endif
  for (size_t slash = path.find('/', first);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (Status s = fs.CreateFolder(prefix); !s.ok()) return s;
    if (slash == std::string::npos) return Status::Ok();
  }
}

// Copies the starter knowledge into `folder`/Base, which does not exist.
Status CopyStarter(FileSystem& fs, const std::string& starter, const std::string& folder) {
  std::vector<std::string> names;
  if (!fs.ListFolder(starter, &names).ok()) {
    return Status::IoError("no starter knowledge at " + ShownPath(starter));
  }
  const std::string staging = Join(folder, kStagingName);
  if (Status s = fs.CreateFolder(staging); !s.ok()) return s;
  FileBytes bytes;
  for (const std::string& name : names) {
    if (Status s = fs.ReadFile(Join(starter, name), kKnowledgeFileLimits, &bytes); !s.ok())
      return s;
    if (Status s = fs.ReplaceFileBytes(Join(staging, name), bytes); !s.ok()) return s;
  }
  return fs.Rename(staging, Join(folder, "Base"));
}

// Gives `chosen` a "Base" when it has none. Another copy of the program
// starting at the same moment may win the race; its "Base" is as good.
Status Seed(FileSystem& fs, const DataFolderInputs& inputs, DataFolder* chosen) {
  if (HoldsBase(fs, chosen->path)) return Status::Ok();
  // A "Base" that is no folder (a link to nothing, a file) is the owner's to
  // mend: no copy is begun beside it, so nothing is left behind.
  std::vector<std::string> names;
  if (fs.ListFolder(chosen->path, &names).ok()) {
    for (const std::string& name : names) {
      FileStat stat;
      if (!SameIgnoringAsciiCase(name, "Base") || !fs.Stat(Join(chosen->path, name), &stat).ok()) {
        continue;
      }
      const char* what = !stat.symbolic_link             ? "is not a folder"
                         : stat.kind == FileKind::kOther ? "is a symbolic link to nothing"
                                                         : "is a symbolic link to no folder";
      return Status::IoError("cannot give " + ShownPath(chosen->path) + " the starter knowledge: " +
                             ShownPath(Join(chosen->path, name)) + " " + what);
    }
  }
  const Status copied = CopyStarter(fs, StarterKnowledgePath(inputs.executable), chosen->path);
  if (copied.ok()) {
    chosen->seeded = true;
    return copied;
  }
  if (HoldsBase(fs, chosen->path)) return Status::Ok();
  return Status::IoError("cannot give " + ShownPath(chosen->path) +
                         " the starter knowledge: " + copied.message());
}

}  // namespace

std::string AbsolutePath(const std::string& base, const std::string& path) {
#ifdef _WIN32
  // Network paths and "\\?\" paths mean what Windows means by them; a
  // network path is never read as a folder on the working drive.
  if (IsVerbatimPath(path)) return path;
  if (const size_t root = ShareRootSize(path); root > 0) {
    return UnderShare(path, root, std::string_view(path).substr(root));
  }
  if (!HasDrive(path)) {
    if (IsVerbatimPath(base)) return base + "/" + path;
    if (const size_t root = ShareRootSize(base); root > 0) {
      // A path from the top of the current drive is from the share's top.
      const std::string rest = !path.empty() && IsSeparator(path[0])
                                   ? path
                                   : std::string(base.substr(root)) + "/" + path;
      return UnderShare(base, root, rest);
    }
  }
#endif
  // The paths are UTF-8 on every system, and "/" separates their folders.
  const auto u8 = [](const std::string& text) { return std::u8string(text.begin(), text.end()); };
  const std::filesystem::path joined = std::filesystem::path(u8(base)) / u8(path);
  const std::u8string normal_u8 = joined.lexically_normal().generic_u8string();
  std::string normal(normal_u8.begin(), normal_u8.end());
  const size_t top = normal.size() >= 3 && normal[1] == ':' ? 3 : 1;  // "/" or "C:/"
  while (normal.size() > top && normal.back() == '/') normal.pop_back();
  return normal;
}

Status ChooseDataFolder(FileSystem& fs, const DataFolderInputs& inputs, DataFolder* chosen) {
  *chosen = DataFolder{};
  if (!inputs.data_option.empty()) {
    chosen->path = AbsolutePath(inputs.working_folder, inputs.data_option);
    chosen->reason = DataFolderReason::kOption;
    std::vector<std::string> ignored;
    if (Status s = fs.ListFolder(chosen->path, &ignored); !s.ok()) {
      // The system's reason, unless it is the plain one: a share that is not
      // there says so.
      if (s.reason().empty() || s.reason() == "no such file or directory") {
        return Status::IoError("--data: no such folder: " + ShownPath(chosen->path));
      }
      return Status::IoError("--data: cannot open the folder " + ShownPath(chosen->path) + ": " +
                             s.reason());
    }
    return Seed(fs, inputs, chosen);
  }
  if (!inputs.working_folder.empty() && HoldsBase(fs, inputs.working_folder)) {
    chosen->path = inputs.working_folder;
    chosen->reason = DataFolderReason::kWorkingFolder;
    return Status::Ok();
  }
  chosen->reason = DataFolderReason::kUserFolder;
  if (IsAbsolute(inputs.app_data)) {
    chosen->path = AbsolutePath(inputs.app_data, "Sobesednik");
  } else if (IsAbsolute(inputs.xdg_data_home)) {
    chosen->path = AbsolutePath(inputs.xdg_data_home, "sobesednik");
  } else if (IsAbsolute(inputs.home)) {
    chosen->path = AbsolutePath(inputs.home, ".local/share/sobesednik");
  } else {
    return Status::IoError("no data folder: the working folder has no Base and " +
                           std::string(UnknownUserDataFolderReason()));
  }
  if (Status s = CreateFolders(fs, chosen->path); !s.ok()) {
    return Status::IoError("cannot create the data folder " + ShownPath(chosen->path) + ": " +
                           s.message());
  }
  return Seed(fs, inputs, chosen);
}

Status ExchangePathFromDataFolder(const std::string& working_folder, const std::string& data_folder,
                                  std::string* path) {
  const std::string system_path = ExchangeSystemPath(*path);
  if (IsAbsolute(system_path) || working_folder == data_folder) return Status::Ok();
  const std::string absolute = AbsolutePath(working_folder, system_path);
  std::string cp1251 = Utf8ToCp1251(absolute);
  // What CP1251 cannot hold comes back as "?", so the round trip differs.
  if (Cp1251ToUtf8(cp1251) != absolute) {
    return Status::IoError("--exchange: the path " + ShownPath(absolute) +
                           " has characters that code page 1251 cannot hold; give the exchange "
                           "file's path from the data folder " +
                           ShownPath(data_folder));
  }
  // The field shows the path as the system writes it.
  *path = Utf8ToCp1251(ShownPath(absolute));
  return Status::Ok();
}

Status EnterDataFolder(const DataFolderInputs& inputs, DataFolder* chosen,
                       std::string* working_folder) {
  *working_folder = inputs.working_folder;
  if (Status s = ChooseDataFolder(DefaultFileSystem(), inputs, chosen); !s.ok()) return s;
  if (Status s = EnterFolder(chosen->path); !s.ok()) {
    return Status::IoError("cannot enter the data folder " + ShownPath(chosen->path) + ": " +
                           s.message());
  }
  return Status::Ok();
}

std::string DescribeDataFolder(const DataFolder& chosen) {
  std::string line = "sobesednik: data folder " + ShownPath(chosen.path);
  switch (chosen.reason) {
    case DataFolderReason::kOption:
      line += " (given with --data)";
      break;
    case DataFolderReason::kWorkingFolder:
      line += " (the working folder holds Base)";
      break;
    case DataFolderReason::kUserFolder:
      line += " (the user's data folder)";
      break;
  }
  if (chosen.seeded) line += "; the starter knowledge was copied into it";
  return line + "\n";
}

}  // namespace sobesednik
