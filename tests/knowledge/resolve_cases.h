// The cases of resolving the program's names ("Base\\Words.Dat") to the
// files of a folder without regard to letter case, shared by the tests on
// the fake file system and on a disk that tells letter case apart.
#pragma once

#include <string>
#include <vector>

namespace sobesednik {

struct ResolveCase {
  const char* what;
  std::vector<std::string> on_disk;  // files relative to the root
  const char* asked;                 // the program's name
  const char* reached;               // the path reached, relative to the root
};

inline const ResolveCase kResolveCases[] = {
    {"exact spelling", {"Base/Words.Dat"}, "Base\\Words.Dat", "Base/Words.Dat"},
    {"extension in other case", {"Base/Words.Dat"}, "Base\\Words.dat", "Base/Words.Dat"},
    {"every part in other case", {"base/words.DAT"}, "Base\\Words.Dat", "base/words.DAT"},
    {"forward slash", {"BASE/W1.DAT"}, "Base/W1.Dat", "BASE/W1.DAT"},
    {"exact spelling wins",
     {"Base/Words.Dat", "Base/words.dat", "Base/WORDS.DAT"},
     "Base\\words.dat",
     "Base/words.dat"},
    {"exact folder spelling wins", {"Base/X.Dat", "base/X.Dat"}, "base\\x.dat", "base/X.Dat"},
    // With no exact spelling the choice is the first name in byte order, so it
    // cannot change with the order in which the folder lists its entries.
    {"several other spellings",
     {"Base/words.dat", "Base/WORDS.DAT", "Base/Words.DAT"},
     "Base\\Words.Dat",
     "Base/WORDS.DAT"},
    {"missing file keeps the program's spelling",
     {"base/W1.Dat"},
     "Base\\Log.Dornel",
     "base/Log.Dornel"},
    {"missing folder keeps the program's spelling",
     {"Other/W1.Dat"},
     "Base\\W1.Dat",
     "Base/W1.Dat"},
    {"Cyrillic letters are compared as they are",
     {"Base/Файл.Dat"},
     "Base\\Файл.dat",
     "Base/Файл.Dat"},
};

}  // namespace sobesednik
