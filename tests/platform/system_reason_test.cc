// The system's reasons in CP1251, the encoding of every reason a Status
// carries: strerror's words converted from the locale's encoding once,
// whatever that encoding is, and in a Russian locale the Russian words.
#include "platform/system_reason.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <clocale>
#include <string>

#include "tests/fakes/russian_locale.h"

namespace sobesednik {
namespace {

// «Нет такого файла или каталога» in each encoding, and in CP1251 with its
// first letter small.
const char kUtf8[] =
    "\xd0\x9d\xd0\xb5\xd1\x82 \xd1\x82\xd0\xb0\xd0\xba\xd0\xbe\xd0\xb3\xd0\xbe \xd1\x84\xd0\xb0"
    "\xd0\xb9\xd0\xbb\xd0\xb0 \xd0\xb8\xd0\xbb\xd0\xb8 \xd0\xba\xd0\xb0\xd1\x82\xd0\xb0\xd0\xbb"
    "\xd0\xbe\xd0\xb3\xd0\xb0";
const char kKoi8r[] =
    "\xee\xc5\xd4 \xd4\xc1\xcb\xcf\xc7\xcf \xc6\xc1\xca\xcc\xc1 \xc9\xcc\xc9 "
    "\xcb\xc1\xd4\xc1\xcc\xcf\xc7\xc1";
const char kCp1251Capital[] =
    "\xcd\xe5\xf2 \xf2\xe0\xea\xee\xe3\xee \xf4\xe0\xe9\xeb\xe0 "
    "\xe8\xeb\xe8 \xea\xe0\xf2\xe0\xeb\xee\xe3\xe0";
const char kCp1251[] =
    "\xed\xe5\xf2 \xf2\xe0\xea\xee\xe3\xee \xf4\xe0\xe9\xeb\xe0 "
    "\xe8\xeb\xe8 \xea\xe0\xf2\xe0\xeb\xee\xe3\xe0";

TEST(SystemReason, AFakeReasonInEachEncodingBecomesCp1251) {
  const struct {
    const char* what;
    std::string text;
    const char* codeset;
    std::string reason;
  } cases[] = {
      {"UTF-8", kUtf8, "UTF-8", kCp1251},
      {"KOI8-R", kKoi8r, "KOI8-R", kCp1251},
      {"CP1251 already", kCp1251Capital, "CP1251", kCp1251},
      {"ASCII", "No such file or directory", "ANSI_X3.4-1968", "no such file or directory"},
      {"Ё first", "\xd0\x81\xd0\xb6", "UTF-8", "\xb8\xe6"},
      {"a character CP1251 lacks", "a\xe6\x97\xa5z", "UTF-8", "a?z"},
      {"a byte that is no UTF-8", "a\xffz", "UTF-8", "a?z"},
      {"cut short at the end", "ab\xd0", "UTF-8", "ab?"},
      {"an encoding nobody knows", "Bad \xd0\x9d", "NO-SUCH-ENCODING", "bad ??"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string reason = ReasonInCp1251(c.text, c.codeset);
    LowerFirstLetter(&reason);
    EXPECT_EQ(reason, c.reason);
  }
}

TEST(SystemReason, ARussianLocaleGivesItsWordsInCp1251) {
  const std::string& folder = RussianLocaleFolder();
  ASSERT_FALSE(folder.empty());
  ::setenv("LOCPATH", folder.c_str(), 1);
  ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr);
  const std::string reason = SystemReason(ENOENT);
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(reason, kCp1251);
  EXPECT_EQ(SystemReason(ENOENT), "no such file or directory");
}

}  // namespace
}  // namespace sobesednik
