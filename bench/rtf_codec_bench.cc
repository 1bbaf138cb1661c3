// rtf_codec_bench: how fast knowledge files are read and written.
//
// Builds an association file of 100,000 lines of about 100 bytes of
// Russian-like CP1251 text, writes it as RTF and prints, as medians of several
// runs: memcpy of the RTF bytes (the yardstick), DecodeRtf on them and its
// ratio to memcpy, EncodeRtf, and DecodeTextFile on the same text saved as
// plain CP1251. Figures are for the README; nothing here passes or fails.
//
// Times are the CPU time of this thread, so other work on a busy machine
// counts for less than it would in wall-clock time.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "knowledge/cp1251.h"
#include "knowledge/rtf_reader.h"
#include "knowledge/rtf_writer.h"
#include "knowledge/text_file.h"

namespace {

constexpr size_t kLines = 100000;
constexpr size_t kLineLength = 100;
constexpr int kRuns = 15;

volatile size_t sink;

// Lines of words built from Russian syllables with the odd digit, Latin word
// and punctuation mark, as people type them into the program.
std::vector<std::string> MakeLines() {
  const char* const syllables_utf8[] = {
      "при", "вет", "ка", "то", "ме", "ня", "зо", "вут", "что", "ты", "де", "ла", "ешь", "не",
      "зна", "ю", "хо", "ро", "шо", "да", "нет", "мо", "жет", "быть", "се", "год", "по", "го",
      "ёж", "лю", "блю", "ска", "жи", "мне", "о", "чём", "ду", "ма", "ешь", "Я", "Ты", "Как"};
  std::vector<std::string> syllables;
  for (const char* s : syllables_utf8) syllables.push_back(sobesednik::Utf8ToCp1251(s));
  const char* const extras[] = {",", ".", "?", "!", " \x97", ":", " 2024", " OK", " (", ")"};

  std::mt19937 random(20240501);
  std::vector<std::string> lines(kLines);
  for (std::string& line : lines) {
    while (line.size() < kLineLength) {
      if (!line.empty()) line += ' ';
      for (unsigned n = 1 + random() % 3; n > 0; --n) line += syllables[random() % syllables.size()];
      if (random() % 6 == 0) line += extras[random() % std::size(extras)];
    }
  }
  return lines;
}

double ThreadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename Work>
double MedianSeconds(Work work) {
  std::vector<double> seconds;
  for (int run = 0; run < kRuns; ++run) {
    const double start = ThreadSeconds();
    work();
    seconds.push_back(ThreadSeconds() - start);
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

double MegabytesPerSecond(size_t bytes, double seconds) { return static_cast<double>(bytes) / seconds / 1e6; }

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
  if (DecodeRtf(rtf) != decoded || DecodeTextFile(plain) != plain) {
    std::fprintf(stderr, "rtf_codec_bench: codec gives wrong text\n");
    return 1;
  }

  std::vector<char> copy(rtf.size(), 1);  // touched up front, as a warm buffer
  const double memcpy_s = MedianSeconds([&] {
    std::memcpy(copy.data(), rtf.data(), rtf.size());
    sink = static_cast<unsigned char>(copy[copy.size() / 2]);
  });
  const double decode_s = MedianSeconds([&] { sink = DecodeRtf(rtf).size(); });
  const double encode_s = MedianSeconds([&] { sink = EncodeRtf(lines).size(); });
  const double text_s = MedianSeconds([&] { sink = DecodeTextFile(plain).size(); });

  const double memcpy_mbs = MegabytesPerSecond(rtf.size(), memcpy_s);
  const double decode_mbs = MegabytesPerSecond(rtf.size(), decode_s);
  std::printf("%zu lines, %.1f MB of CP1251 text, %.1f MB of RTF; medians of %d runs\n", lines.size(),
              static_cast<double>(plain.size()) / 1e6, static_cast<double>(rtf.size()) / 1e6, kRuns);
  std::printf("memcpy of the RTF             %8.0f MB/s\n", memcpy_mbs);
  std::printf("DecodeRtf (RTF bytes in)      %8.0f MB/s  = %.2f of memcpy\n", decode_mbs,
              decode_mbs / memcpy_mbs);
  std::printf("EncodeRtf (RTF bytes out)     %8.0f MB/s\n", MegabytesPerSecond(rtf.size(), encode_s));
  std::printf("DecodeTextFile, plain CP1251  %8.0f MB/s\n", MegabytesPerSecond(plain.size(), text_s));
  return 0;
}
