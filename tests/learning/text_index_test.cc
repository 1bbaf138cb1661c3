// The text index that `learn` finds lines and keys by: every text inserted is
// found, through growth and through hashes that collide, and no other is.
#include "learning/text_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sobesednik {
namespace {

struct IndexedTexts {
  // Indexes `text` under `hash` as the next number.
  void Add(std::string text, uint32_t hash) {
    index.Insert(hash, static_cast<uint32_t>(texts.size()));
    texts.push_back(std::move(text));
  }
  uint32_t Find(std::string_view text, uint32_t hash) const {
    return index.Find(text, hash, [this](uint32_t n) { return std::string_view(texts[n]); });
  }

  std::vector<std::string> texts;
  TextIndex index;
};

TEST(TextIndexTest, FindsEveryTextThroughGrowthAndNothingElse) {
  IndexedTexts indexed;
  for (int i = 0; i < 5000; ++i) {
    const std::string text = "строка " + std::to_string(i);
    indexed.Add(text, TextHash(text));
  }
  for (int i = 0; i < 5000; ++i) {
    const std::string text = "строка " + std::to_string(i);
    ASSERT_EQ(indexed.Find(text, TextHash(text)), static_cast<uint32_t>(i)) << text;
    const std::string absent = "строка " + std::to_string(i + 5000);
    ASSERT_EQ(indexed.Find(absent, TextHash(absent)), TextIndex::kNone) << absent;
  }
  EXPECT_EQ(indexed.Find("", TextHash("")), TextIndex::kNone);
}

// Texts whose hashes are equal, or equal in the low bits that pick a slot,
// lie in one run of slots: each is still told apart by its text.
TEST(TextIndexTest, CollidingHashesAreToldApartByTheText) {
  IndexedTexts indexed;
  for (int i = 0; i < 100; ++i)
    indexed.Add("a" + std::to_string(i), i % 2 == 0 ? 7 : 7 + (1u << 20));
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(indexed.Find("a" + std::to_string(i), i % 2 == 0 ? 7 : 7 + (1u << 20)),
              static_cast<uint32_t>(i));
    // The right text under another hash is not found: the hash is compared.
    EXPECT_EQ(indexed.Find("a" + std::to_string(i), 8), TextIndex::kNone);
  }
  EXPECT_EQ(indexed.Find("a100", 7), TextIndex::kNone);
}

TEST(TextIndexTest, ClearForgetsAndReserveKeepsWhatIsThere) {
  IndexedTexts indexed;
  indexed.Add("да", TextHash("да"));
  indexed.index.Reserve(10000);
  EXPECT_EQ(indexed.Find("да", TextHash("да")), 0u);
  indexed.index.Clear();
  EXPECT_EQ(indexed.Find("да", TextHash("да")), TextIndex::kNone);
  indexed.Add("нет", TextHash("нет"));
  EXPECT_EQ(indexed.Find("нет", TextHash("нет")), 1u);
}

// Texts that differ in one byte anywhere, or only in length (a zero byte
// more), hash apart: the last partial word counts, and so does the length.
TEST(TextIndexTest, HashTellsNearTextsApart) {
  const std::string base(37, 'x');
  std::vector<uint32_t> hashes = {TextHash(base), TextHash(base + '\0'), TextHash(base.substr(1))};
  for (size_t i = 0; i < base.size(); ++i) {
    std::string changed = base;
    changed[i] = 'y';
    hashes.push_back(TextHash(changed));
  }
  std::sort(hashes.begin(), hashes.end());
  EXPECT_EQ(std::adjacent_find(hashes.begin(), hashes.end()), hashes.end());
}

}  // namespace
}  // namespace sobesednik
