// The tools for writing knowledge by hand, on small folders: why tells what
// answers a phrase, teach writes an association and refuses what would break
// a line, check finds what keeps a key from answering as its writer meant.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/commands/commands_fixture.h"

namespace sobesednik {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class KnowledgeTools : public CommandsFixture {};

TEST_F(KnowledgeTools, WhyTellsTheAnsweringLineWhatItOutranksAndChangesNothing) {
  Put("Words.Dat", {"Ассоциации", "УТРО^Доброе!;Утро!;", "ДОБРОЕ УТРО^И тебе.;"});
  const auto files = fs.files;
  fs.writes.clear();
  ASSERT_EQ(Run({"why", "доброе утро", "норм?"}), 0) << err;
  EXPECT_THAT(out, HasSubstr("«Доброе утро.»\n"
                             "  association: Words.Dat line 1, key «УТРО»\n"
                             "  one of its 2 answers, each as likely:\n"
                             "    Доброе!\n"
                             "    Утро!\n"
                             "  the phrase holds these later keys too, which never answer it:\n"
                             "    line 2 «ДОБРОЕ УТРО»\n"));
  EXPECT_THAT(out, HasSubstr("«Норм?»\n  no association answers: the question pool W1.Dat"));
  EXPECT_THAT(out, HasSubstr("repeat pool Povtor.Dat"));
  EXPECT_EQ(fs.files, files);
  EXPECT_TRUE(fs.writes.empty());
}

TEST_F(KnowledgeTools, WhyTakesPhrasesFromAFileOneALine) {
  fs.files["root/phrases.txt"] = "ты дура\r\n\r\nкак твоё имя\n";
  ASSERT_EQ(Run({"why", "--file", "root/phrases.txt"}), 0) << err;
  EXPECT_THAT(out, HasSubstr("«Ты дура.»\n  insult word «ДУРА» (built-in insult list, line 21)"));
  EXPECT_THAT(out, HasSubstr("«Как твоё имя.»\n  topic word « ИМЯ»"));
  EXPECT_THAT(out, Not(HasSubstr("«.»")));  // the empty line is no phrase

  EXPECT_EQ(Run({"why", "--file", "root/none.txt"}), 1);
  EXPECT_THAT(err, HasSubstr("Cannot open file root/none.txt"));
  EXPECT_EQ(Run({"why"}), 2);
  fs.files.erase(PathOf("Words.Dat"));
  EXPECT_EQ(Run({"why", "привет"}), 1);
  EXPECT_THAT(err, HasSubstr("Cannot open file Base\\Words.Dat"));
}

}  // namespace
}  // namespace sobesednik
