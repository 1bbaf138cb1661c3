// A Russian locale with UTF-8 characters for tests of the system's words,
// made once per test program with localedef (the distribution's `locales`
// package) into a folder of its own, which LOCPATH names to the C library:
// nothing of the machine's own locales is needed or changed.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace sobesednik {

// The folder that holds ru_RU.UTF-8, or "" (with a test failure) when
// localedef could not make it.
inline const std::string& RussianLocaleFolder() {
  static const std::string folder = [] {
    char name[] = "/tmp/sobesednik-locale.XXXXXX";
    if (::mkdtemp(name) == nullptr) return std::string();
    const std::string made = std::string(name) + "/ru_RU.UTF-8";
    const std::string command = "localedef -i ru_RU -f UTF-8 '" + made + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(made)) {
      return std::string();
    }
    return std::string(name);
  }();
  EXPECT_FALSE(folder.empty()) << "localedef could not make ru_RU.UTF-8 (package locales)";
  return folder;
}

}  // namespace sobesednik
