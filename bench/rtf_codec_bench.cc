// rtf_codec_bench: how fast knowledge files are read and written.
//
// Builds an association file of 100,000 lines of about 100 bytes of
// Russian-like CP1251 text, writes it as RTF and prints, as medians of several
// runs: memcpy of the RTF bytes (the yardstick), DecodeRtf on them and its
// ratio to memcpy, EncodeRtf, and DecodeText on the same text saved as
// plain CP1251. Figures are for docs/PERFORMANCE.md; nothing here passes or fails.
//
// Times are the CPU time of this (single-threaded) process, so other work on
// a busy machine counts for less than it would in wall-clock time. DecodeRtf
// is timed with every loop this processor can run (byte by byte, AVX2,
// AVX-512 VBMI2), side by side; SOBESEDNIK_RTF_LOOP=byte|avx2|avx512 times
// that one alone. Decoding and encoding fill buffers kept from run to run, as
// the knowledge folder does.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "bench/codec_timing.h"
#include "text/cp1251.h"
#include "text/decode_text.h"
#include "text/rtf_reader.h"
#include "text/rtf_writer.h"

namespace {

constexpr size_t kLines = 100000;
constexpr size_t kLineLength = 100;
constexpr int kRuns = 15;

volatile size_t sink;

// Lines of words built from Russian syllables with the odd digit, Latin word
// and punctuation mark, as people type them into the program.
std::vector<std::string> MakeLines() {
  const char* const syllables_utf8[] = {
      "при", "вет",  "ка",  "то",  "ме", "ня",  "зо", "вут", "что", "ты",  "де",
      "ла",  "ешь",  "не",  "зна", "ю",  "хо",  "ро", "шо",  "да",  "нет", "мо",
      "жет", "быть", "се",  "год", "по", "го",  "ёж", "лю",  "блю", "ска", "жи",
      "мне", "о",    "чём", "ду",  "ма", "ешь", "Я",  "Ты",  "Как"};
  std::vector<std::string> syllables;
  for (const char* s : syllables_utf8) syllables.push_back(sobesednik::Utf8ToCp1251(s));
  const char* const extras[] = {",", ".", "?", "!", " \x97", ":", " 2024", " OK", " (", ")"};

  std::mt19937 random(20240501);
  std::vector<std::string> lines(kLines);
  for (std::string& line : lines) {
    while (line.size() < kLineLength) {
      if (!line.empty()) line += ' ';
      for (unsigned n = 1 + random() % 3; n > 0; --n)
        line += syllables[random() % syllables.size()];
      if (random() % 6 == 0) line += extras[random() % std::size(extras)];
    }
  }
  return lines;
}

double MegabytesPerSecond(size_t bytes, double seconds) {
  return static_cast<double>(bytes) / seconds / 1e6;
}

}  // namespace

int main() {
  using namespace sobesednik;
  const std::vector<std::string> lines = MakeLines();
  std::string plain;    // the file saved as CP1251 text
  std::string decoded;  // what DecodeRtf should give
  for (const std::string& line : lines) {
    plain += line + "\r\n";
    decoded += line + "\n";
  }
  const std::string rtf = EncodeRtf(lines);
  const std::vector<SimdChoice> loops =
      bench::LoopsToTime("SOBESEDNIK_RTF_LOOP", "rtf_codec_bench");
  for (const SimdChoice loop : loops) {
    std::string text;
    DecodeRtf(rtf, &text, loop);
    if (text != decoded) {
      std::fprintf(stderr, "rtf_codec_bench: the %s loop gives wrong text\n", SimdChoiceName(loop));
      return 1;
    }
  }
  if (DecodeText(plain) != plain) {
    std::fprintf(stderr, "rtf_codec_bench: codec gives wrong text\n");
    return 1;
  }

  // One run of each per round, so that a change in the load of the machine
  // touches memcpy and the codec alike. memcpy runs twice and the second is
  // timed: with what the caches hold of both buffers it is at its fastest,
  // the strictest yardstick.
  std::vector<char> copy(rtf.size(), 1);
  const auto copy_rtf = [&] {
    std::memcpy(copy.data(), rtf.data(), rtf.size());
    sink = static_cast<unsigned char>(copy[copy.size() / 2]);
  };
  std::vector<double> memcpy_runs, encode_runs, text_runs;
  std::vector<std::vector<double>> decode_runs(loops.size());
  std::string text_buffer;
  FileBytes rtf_buffer;
  for (int round = 0; round < kRuns; ++round) {
    copy_rtf();
    memcpy_runs.push_back(bench::Seconds(copy_rtf));
    for (size_t i = 0; i < loops.size(); ++i) {
      decode_runs[i].push_back(bench::Seconds([&] {
        DecodeRtf(rtf, &text_buffer, loops[i]);
        sink = text_buffer.size();
      }));
    }
    encode_runs.push_back(bench::Seconds([&] {
      EncodeRtf(lines, &rtf_buffer);
      sink = rtf_buffer.size();
    }));
    text_runs.push_back(bench::Seconds([&] {
      DecodeText(plain, &text_buffer);
      sink = text_buffer.size();
    }));
  }
  const double memcpy_s = bench::Median(memcpy_runs);
  const double encode_s = bench::Median(encode_runs);
  const double text_s = bench::Median(text_runs);

  const double memcpy_mbs = MegabytesPerSecond(rtf.size(), memcpy_s);
  std::printf("%zu lines, %.1f MB of CP1251 text, %.1f MB of RTF; medians of %d runs\n",
              lines.size(), static_cast<double>(plain.size()) / 1e6,
              static_cast<double>(rtf.size()) / 1e6, kRuns);
  std::printf("memcpy of the RTF             %8.0f MB/s\n", memcpy_mbs);
  for (size_t i = 0; i < loops.size(); ++i) {
    const double decode_mbs = MegabytesPerSecond(rtf.size(), bench::Median(decode_runs[i]));
    std::printf("DecodeRtf, %-6s loop         %8.0f MB/s  = %.2f of memcpy\n",
                SimdChoiceName(loops[i]), decode_mbs, decode_mbs / memcpy_mbs);
  }
  std::printf("EncodeRtf (RTF bytes out)     %8.0f MB/s\n",
              MegabytesPerSecond(rtf.size(), encode_s));
  std::printf("DecodeText, plain CP1251  %8.0f MB/s\n", MegabytesPerSecond(plain.size(), text_s));
  return 0;
}
