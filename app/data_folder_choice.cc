// Choosing the data folder and giving it the starter knowledge.
#include "app/data_folder_choice.h"

#include <filesystem>
#include <string_view>
#include <vector>

#include "app/process.h"
#include "exchange/exchange_file.h"
#include "text/cp1251.h"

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

// Creates `path` and every missing folder above it (a drive, "C:", exists).
Status CreateFolders(FileSystem& fs, const std::string& path) {
  const size_t first = path.size() >= 3 && path[1] == ':' ? 3 : 1;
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
    return Status::IoError("no starter knowledge at " + starter);
  }
  const std::string staging = Join(folder, kStagingName);
  if (Status s = fs.CreateFolder(staging); !s.ok()) return s;
  std::string bytes;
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
      return Status::IoError("cannot give " + chosen->path +
                             " the starter knowledge: " + Join(chosen->path, name) + " " + what);
    }
  }
  const Status copied = CopyStarter(fs, StarterKnowledgePath(inputs.executable), chosen->path);
  if (copied.ok()) {
    chosen->seeded = true;
    return copied;
  }
  if (HoldsBase(fs, chosen->path)) return Status::Ok();
  return Status::IoError("cannot give " + chosen->path +
                         " the starter knowledge: " + copied.message());
}

}  // namespace

std::string AbsolutePath(const std::string& base, const std::string& path) {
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
    if (!fs.ListFolder(chosen->path, &ignored).ok()) {
      return Status::IoError("--data: no such folder: " + chosen->path);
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
    return Status::IoError(
        "no data folder: the working folder has no Base and neither XDG_DATA_HOME nor HOME "
        "(on Windows, APPDATA) names a folder");
  }
  if (Status s = CreateFolders(fs, chosen->path); !s.ok()) {
    return Status::IoError("cannot create the data folder " + chosen->path + ": " + s.message());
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
    return Status::IoError("--exchange: the path " + absolute +
                           " has characters that code page 1251 cannot hold; give the exchange "
                           "file's path from the data folder " +
                           data_folder);
  }
  *path = std::move(cp1251);
  return Status::Ok();
}

Status EnterDataFolder(const DataFolderInputs& inputs, DataFolder* chosen,
                       std::string* working_folder) {
  *working_folder = inputs.working_folder;
  if (Status s = ChooseDataFolder(DefaultFileSystem(), inputs, chosen); !s.ok()) return s;
  if (Status s = EnterFolder(chosen->path); !s.ok()) {
    return Status::IoError("cannot enter the data folder " + chosen->path + ": " + s.message());
  }
  return Status::Ok();
}

std::string DescribeDataFolder(const DataFolder& chosen) {
  std::string line = "sobesednik: data folder " + chosen.path;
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
