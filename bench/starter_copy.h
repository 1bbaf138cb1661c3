// A benchmark's scratch knowledge: a copy of the project's Base folder in a
// fresh temporary folder, and the one way a benchmark gives up, which also
// removes that folder. For the benchmarks only.
#pragma once

#include <errno.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#ifndef SOBESEDNIK_BASE_DIR
#error "SOBESEDNIK_BASE_DIR must name the project's Base folder"
#endif

namespace bench {

// The temporary folder of this run, while there is one.
inline std::string& StarterCopyRoot() {
  static std::string root;
  return root;
}

// Removes the temporary folder, if any. Cannot fail.
inline void RemoveStarterCopy() {
  std::string& root = StarterCopyRoot();
  if (root.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  root.clear();
}

// Says what went wrong, removes the temporary folder and ends the program.
[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
  RemoveStarterCopy();
  std::exit(1);
}

// A fresh temporary folder (under TMPDIR, or /tmp) holding a copy of the
// project's Base folder; returns the folder, the root the knowledge folder
// takes. On failure the program ends through Fail.
inline std::string CopyStarterKnowledge() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" +
                        program_invocation_short_name + ".XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot create a temporary folder: " + pattern);
  StarterCopyRoot() = pattern;
  std::error_code error;
  std::filesystem::copy(SOBESEDNIK_BASE_DIR, pattern + "/Base",
                        std::filesystem::copy_options::recursive, error);
  if (error) Fail("cannot copy " + std::string(SOBESEDNIK_BASE_DIR) + ": " + error.message());
  return pattern;
}

}  // namespace bench
