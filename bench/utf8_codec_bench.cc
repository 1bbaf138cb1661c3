// utf8_codec_bench: how fast a learned text's UTF-8 is checked and converted.
//
// Builds a dialogue of 100,000 lines of about 60 bytes of Russian UTF-8
// (words of Cyrillic letters, blanks, the odd ё and end punctuation, as the
// learn benchmark's), and prints, as medians of several runs, memcpy of it
// (the yardstick), then IsValidUtf8 and WellFormedUtf8ToCp1251 on it with
// every loop this processor can run (byte by byte, AVX2, AVX-512 VBMI2):
// MB/s of UTF-8 read and milliseconds for the whole text.
// SOBESEDNIK_UTF8_LOOP=byte|avx2|avx512 times that loop alone. Figures are
// for docs/PERFORMANCE.md; nothing here passes or fails.
//
// Times are the CPU time of this (single-threaded) process, so other work on
// a busy machine counts for less than it would in wall-clock time.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "bench/codec_timing.h"
#include "text/utf8_text.h"

namespace {

constexpr int kLines = 100000;
constexpr int kRuns = 15;

volatile size_t sink;

std::string MakeDialogue() {
  const char* const words[] = {
      "привет", "как",    "дела",   "хорошо", "сегодня", "погода",    "отличная", "я",
      "ты",     "думаю",  "что",    "это",    "очень",   "интересно", "расскажи", "мне",
      "о",      "себе",   "почему", "нет",    "да",      "конечно",   "может",    "быть",
      "завтра", "пойдём", "гулять", "книга",  "кино",    "музыка",    "люблю",    "работа"};
  const char* const ends[] = {"?", ".", "!", ""};
  std::mt19937 random(20261215);
  std::string text;
  for (int i = 0; i < kLines; ++i) {
    std::string line;
    while (line.size() < 52) {
      if (!line.empty()) line += ' ';
      line += words[random() % std::size(words)];
    }
    text += line + ends[random() % std::size(ends)] + "\n";
  }
  return text;
}

void Print(const char* what, size_t bytes, double seconds) {
  std::printf("%-34s %8.0f MB/s  %6.2f ms\n", what, static_cast<double>(bytes) / seconds / 1e6,
              seconds * 1e3);
}

}  // namespace

int main() {
  using namespace sobesednik;
  const std::string utf8 = MakeDialogue();
  const std::vector<SimdChoice> loops =
      bench::LoopsToTime("SOBESEDNIK_UTF8_LOOP", "utf8_codec_bench");
  std::string out(utf8.size(), '\0');
  const size_t expected = WellFormedUtf8ToCp1251(utf8, out.data(), SimdChoice::kByte);
  const std::string expected_text = out.substr(0, expected);
  for (const SimdChoice loop : loops) {
    if (!IsValidUtf8(utf8, loop) || WellFormedUtf8ToCp1251(utf8, out.data(), loop) != expected ||
        out.compare(0, expected, expected_text) != 0) {
      std::fprintf(stderr, "utf8_codec_bench: the %s loop gives a wrong answer\n",
                   SimdChoiceName(loop));
      return 1;
    }
  }

  // One run of each per round, so that a change in the load of the machine
  // touches memcpy and the loops alike; memcpy is timed on its second run.
  std::vector<double> memcpy_runs;
  std::vector<std::vector<double>> check_runs(loops.size()), convert_runs(loops.size());
  const auto copy = [&] {
    std::memcpy(out.data(), utf8.data(), utf8.size());
    sink = static_cast<unsigned char>(out[out.size() / 2]);
  };
  for (int round = 0; round < kRuns; ++round) {
    copy();
    memcpy_runs.push_back(bench::Seconds(copy));
    for (size_t i = 0; i < loops.size(); ++i) {
      check_runs[i].push_back(bench::Seconds([&] { sink = IsValidUtf8(utf8, loops[i]); }));
      convert_runs[i].push_back(
          bench::Seconds([&] { sink = WellFormedUtf8ToCp1251(utf8, out.data(), loops[i]); }));
    }
  }

  std::printf("%d lines, %.2f MB of UTF-8, %.2f MB of CP1251; medians of %d runs\n", kLines,
              static_cast<double>(utf8.size()) / 1e6, static_cast<double>(expected) / 1e6, kRuns);
  Print("memcpy of the UTF-8", utf8.size(), bench::Median(memcpy_runs));
  for (size_t i = 0; i < loops.size(); ++i) {
    const std::string name = SimdChoiceName(loops[i]);
    Print(("IsValidUtf8, " + name + " loop").c_str(), utf8.size(), bench::Median(check_runs[i]));
    Print(("WellFormedUtf8ToCp1251, " + name + " loop").c_str(), utf8.size(),
          bench::Median(convert_runs[i]));
  }
  return 0;
}
