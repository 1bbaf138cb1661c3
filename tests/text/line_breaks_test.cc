// Tests of finding line breaks: the 64-byte loops and the word loops against
// a byte-by-byte reading, on texts whose breaks fall on every side of the
// blocks' and words' edges, a CR LF split by an edge above all.
#include "text/line_breaks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace sobesednik {
namespace {

// What a byte-by-byte reading finds: the offset after each break.
std::vector<uint32_t> EndsOf(std::string_view text) {
  std::vector<uint32_t> ends;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    ends.push_back(static_cast<uint32_t>(i + 1));
  }
  return ends;
}

size_t BreakBytesOf(std::string_view text) {
  size_t bytes = 0;
  for (const char c : text) bytes += c == '\r' || c == '\n';
  return bytes;
}

// Both loops give the reading's breaks, writing into a buffer of exactly the
// size they ask for (a write past it shows under the address sanitizer).
void ExpectBreaks(const std::string& text, const std::string& what) {
  const std::vector<uint32_t> expected = EndsOf(text);
  const LineBreaks counted{expected.size(), BreakBytesOf(text)};
  using Count = LineBreaks (*)(std::string_view);
  using Write = uint32_t* (*)(std::string_view, uint32_t*);
  const struct {
    const char* name;
    Count count;
    Write write;
  } loops[] = {{"blocks", CountLineBreaks, WriteLineEnds},
               {"words", CountLineBreaksByWords, WriteLineEndsByWords}};
  for (const auto& loop : loops) {
    ASSERT_EQ(loop.count(text), counted) << loop.name << ", " << what;
    std::vector<uint32_t> ends(expected.size() + 1);
    ends.resize(static_cast<size_t>(loop.write(text, ends.data()) - ends.data()));
    ASSERT_EQ(ends, expected) << loop.name << ", " << what;
  }
}

TEST(LineBreaks, ShapedTexts) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"no break", std::string(300, 'x')},
      {"every kind", "a\r\nb\nc\rd\r\r\ne\n\rf"},
      {"only LF", std::string(200, '\n')},
      {"only CR", std::string(200, '\r')},
      {"CR LF pairs",
       [] {
         std::string t;
         for (int i = 0; i < 100; ++i) t += "\r\n";
         return t;
       }()},
      {"LF CR pairs",
       [] {
         std::string t;
         for (int i = 0; i < 100; ++i) t += "\n\r";
         return t;
       }()},
      {"ends in a lone CR", std::string(127, 'x') + "\r"},
      {"NUL bytes", std::string(100, '\0') + "\n" + std::string(100, '\0')},
      {"high bytes", std::string(100, '\xFF') + "\r\n" + std::string(100, '\x8D')},
  };
  for (const Case& c : cases) ExpectBreaks(c.text, c.name);
}

// Every break and pair at every offset across two blocks, with text or
// breaks on either side of it.
TEST(LineBreaks, EveryBreakAtEveryOffset) {
  const std::string breaks[] = {"\n", "\r", "\r\n", "\n\r", "\r\r\n", "\r\n\r", "\r\r"};
  for (const std::string& b : breaks) {
    for (size_t offset = 0; offset < 140; ++offset) {
      for (const char fill : {'x', '\n', '\r'}) {
        std::string text(offset, 'x');
        text += b;
        text += std::string(150 - offset, fill);
        ExpectBreaks(text, testing::PrintToString(b) + " at " + std::to_string(offset));
        ExpectBreaks(text.substr(0, offset + b.size()), "the text ending in it");
      }
    }
  }
}

TEST(LineBreaks, RandomTexts) {
  std::mt19937 random(21);
  for (int round = 0; round < 3000; ++round) {
    // Some texts dense with breaks, most with long lines between them.
    const unsigned one_in = round % 3 == 0 ? 2 : 40;
    std::string text(random() % 700, 'x');
    for (char& c : text) {
      if (random() % one_in == 0) c = random() % 2 == 0 ? '\r' : '\n';
    }
    ExpectBreaks(text, "round " + std::to_string(round));
  }
}

}  // namespace
}  // namespace sobesednik
