// Reading the text of an RTF document in one pass over its bytes.
//
// The decoder keeps a stack of group states (destination kind, "\uc" count,
// current font) in a vector, never recursing; groups nested deeper than
// kMaxDepth share the innermost stored state. Text is written straight into
// the result string, which grows a cache-sized chunk at a time.
//
// Most of a knowledge file is plain characters, "\'hh" escapes and "\par".
// While the current group is body text and no "\uN" fallback is pending, a
// tight loop copies plain characters and escapes without looking at any group
// state; on processors with AVX-512 VBMI2 a block loop before it takes 64
// bytes at a time and "\par" and source line breaks too. Everything else
// drops to the general step, which handles one token and hands back.
#include "knowledge/rtf_reader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SOBESEDNIK_RTF_AVX512 1
#include <immintrin.h>
#endif

#include "knowledge/cp1251.h"

namespace sobesednik {
namespace {

using Byte = unsigned char;

// --- byte tables ---

constexpr unsigned kNotHex = 0x100;

constexpr int HexValue(unsigned c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// Digit values shifted for the first and second digit of "\'hh"; a byte that
// is no hex digit sets kNotHex, so one OR of both lookups tells a good pair.
constexpr std::array<uint16_t, 256> MakeHexTable(int shift) {
  std::array<uint16_t, 256> table{};
  for (unsigned c = 0; c < 256; ++c) {
    const int v = HexValue(c);
    table[c] = v < 0 ? kNotHex : static_cast<uint16_t>(v << shift);
  }
  return table;
}
constexpr std::array<uint16_t, 256> kHexHigh = MakeHexTable(4);
constexpr std::array<uint16_t, 256> kHexLow = MakeHexTable(0);

// Bytes that end a run of plain text in the fast loop ("\" is tested apart).
constexpr std::array<bool, 256> MakeRunBreaks() {
  std::array<bool, 256> table{};
  table['{'] = table['}'] = table['\r'] = table['\n'] = true;
  return table;
}
constexpr std::array<bool, 256> kRunBreaks = MakeRunBreaks();

// Windows-1252 bytes 0x80-0x9F as Unicode; 0 where 1252 leaves a byte
// undefined. 0xA0-0xFF are the Latin-1 code points of the same value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// A Windows-1252 byte as CP1251, "?" where CP1251 has no such character.
std::array<Byte, 256> MakeCp1252Map() {
  std::array<Byte, 256> map{};
  for (unsigned b = 0; b < 256; ++b) {
    char32_t cp = b;
    if (b >= 0x80 && b < 0xA0) cp = kCp1252High[b - 0x80];
    const int mapped = cp == 0 && b != 0 ? -1 : UnicodeToCp1251(cp);
    map[b] = mapped < 0 ? Byte{'?'} : static_cast<Byte>(mapped);
  }
  return map;
}
const std::array<Byte, 256> kCp1252Map = MakeCp1252Map();

// --- control words ---

enum class Action : uint8_t {
  kByte,         // a character: `value` in CP1251
  kNothing,      // a character with no text (counts as a "\uN" fallback)
  kDestination,  // the group holds no text
  kFontTable,
  kFont,
  kDefaultFont,
  kCharset,
  kCodePage,
  kUnicode,
  kUnicodeSkip,
  kBinary,
  kPlain,
};

struct Keyword {
  std::string_view name;
  Action action;
  Byte value = 0;
};

// Sorted by name for a binary search. Words not listed are ignored.
constexpr Keyword kKeywords[] = {
    {"aftncn", Action::kDestination},
    {"aftnsep", Action::kDestination},
    {"aftnsepc", Action::kDestination},
    {"annotation", Action::kDestination},
    {"ansicpg", Action::kCodePage},
    {"atnauthor", Action::kDestination},
    {"atndate", Action::kDestination},
    {"atnicn", Action::kDestination},
    {"atnid", Action::kDestination},
    {"atnparent", Action::kDestination},
    {"atnref", Action::kDestination},
    {"atntime", Action::kDestination},
    {"atrfend", Action::kDestination},
    {"atrfstart", Action::kDestination},
    {"author", Action::kDestination},
    {"bin", Action::kBinary},
    {"bkmkend", Action::kDestination},
    {"bkmkstart", Action::kDestination},
    {"blipuid", Action::kDestination},
    {"bullet", Action::kByte, 0x95},
    {"buptim", Action::kDestination},
    {"category", Action::kDestination},
    {"cell", Action::kByte, '\t'},
    {"colorschememapping", Action::kDestination},
    {"colortbl", Action::kDestination},
    {"comment", Action::kDestination},
    {"company", Action::kDestination},
    {"creatim", Action::kDestination},
    {"datafield", Action::kDestination},
    {"datastore", Action::kDestination},
    {"defchp", Action::kDestination},
    {"deff", Action::kDefaultFont},
    {"defpap", Action::kDestination},
    {"do", Action::kDestination},
    {"doccomm", Action::kDestination},
    {"docvar", Action::kDestination},
    {"dptxbxtext", Action::kDestination},
    {"emdash", Action::kByte, 0x97},
    {"emspace", Action::kByte, ' '},
    {"endash", Action::kByte, 0x96},
    {"enspace", Action::kByte, ' '},
    {"f", Action::kFont},
    {"falt", Action::kDestination},
    {"fcharset", Action::kCharset},
    {"ffdeftext", Action::kDestination},
    {"ffentrymcr", Action::kDestination},
    {"ffexitmcr", Action::kDestination},
    {"ffformat", Action::kDestination},
    {"ffhelptext", Action::kDestination},
    {"ffname", Action::kDestination},
    {"ffstattext", Action::kDestination},
    {"file", Action::kDestination},
    {"filetbl", Action::kDestination},
    {"fldinst", Action::kDestination},
    {"fname", Action::kDestination},
    {"fontemb", Action::kDestination},
    {"fontfile", Action::kDestination},
    {"fonttbl", Action::kFontTable},
    {"footer", Action::kDestination},
    {"footerf", Action::kDestination},
    {"footerl", Action::kDestination},
    {"footerr", Action::kDestination},
    {"footnote", Action::kDestination},
    {"formfield", Action::kDestination},
    {"ftncn", Action::kDestination},
    {"ftnsep", Action::kDestination},
    {"ftnsepc", Action::kDestination},
    {"generator", Action::kDestination},
    {"header", Action::kDestination},
    {"headerf", Action::kDestination},
    {"headerl", Action::kDestination},
    {"headerr", Action::kDestination},
    {"hlinkbase", Action::kDestination},
    {"info", Action::kDestination},
    {"keywords", Action::kDestination},
    {"latentstyles", Action::kDestination},
    {"ldblquote", Action::kByte, 0x93},
    {"line", Action::kByte, '\n'},
    {"listoverridetable", Action::kDestination},
    {"listpicture", Action::kDestination},
    {"listtable", Action::kDestination},
    {"listtext", Action::kDestination},
    {"lquote", Action::kByte, 0x91},
    {"manager", Action::kDestination},
    {"nestcell", Action::kByte, '\t'},
    {"nestrow", Action::kByte, '\n'},
    {"nesttableprops", Action::kDestination},
    {"nonshppict", Action::kDestination},
    {"objdata", Action::kDestination},
    {"object", Action::kDestination},
    {"operator", Action::kDestination},
    {"page", Action::kByte, '\n'},
    {"panose", Action::kDestination},
    {"par", Action::kByte, '\n'},
    {"pgdsctbl", Action::kDestination},
    {"pict", Action::kDestination},
    {"plain", Action::kPlain},
    {"pn", Action::kDestination},
    {"pntext", Action::kDestination},
    {"pntxta", Action::kDestination},
    {"pntxtb", Action::kDestination},
    {"printim", Action::kDestination},
    {"private", Action::kDestination},
    {"qmspace", Action::kByte, ' '},
    {"rdblquote", Action::kByte, 0x94},
    {"revtbl", Action::kDestination},
    {"revtim", Action::kDestination},
    {"row", Action::kByte, '\n'},
    {"rquote", Action::kByte, 0x92},
    {"rsidtbl", Action::kDestination},
    {"rxe", Action::kDestination},
    {"sect", Action::kByte, '\n'},
    {"shp", Action::kDestination},
    {"shpinst", Action::kDestination},
    {"shppict", Action::kDestination},
    {"shprslt", Action::kDestination},
    {"shptxt", Action::kDestination},
    {"sn", Action::kDestination},
    {"sp", Action::kDestination},
    {"stylesheet", Action::kDestination},
    {"subject", Action::kDestination},
    {"sv", Action::kDestination},
    {"tab", Action::kByte, '\t'},
    {"tc", Action::kDestination},
    {"template", Action::kDestination},
    {"themedata", Action::kDestination},
    {"title", Action::kDestination},
    {"txe", Action::kDestination},
    {"u", Action::kUnicode},
    {"uc", Action::kUnicodeSkip},
    {"userprops", Action::kDestination},
    {"wgrffmtfilter", Action::kDestination},
    {"xe", Action::kDestination},
    {"xmlnstbl", Action::kDestination},
    {"zwj", Action::kNothing},
    {"zwnj", Action::kNothing},
};

constexpr bool KeywordsSorted() {
  return std::is_sorted(std::begin(kKeywords), std::end(kKeywords),
                        [](const Keyword& a, const Keyword& b) { return a.name < b.name; });
}
static_assert(KeywordsSorted(), "kKeywords must stay sorted for the binary search");

const Keyword* FindKeyword(std::string_view name) {
  const Keyword* it =
      std::lower_bound(std::begin(kKeywords), std::end(kKeywords), name,
                       [](const Keyword& k, std::string_view n) { return k.name < n; });
  if (it == std::end(kKeywords) || it->name != name) return nullptr;
  return it;
}

// --- the decoder ---

enum class Destination : uint8_t { kText, kSkip, kFontTable };

struct GroupState {
  Destination destination = Destination::kText;
  int unicode_skip = 1;  // "\ucN": fallback characters after "\uN"
  int font = -1;         // "\fN"; -1 is the document's default font
};

constexpr size_t kMaxDepth = 1000;
constexpr size_t kMaxKeyword = 32;
constexpr int kMaxParamDigits = 10;
constexpr int kMaxFonts = 4096;  // fonts numbered higher have no known charset
constexpr int kCharsetAnsi = 0;

constexpr bool IsLetter(Byte c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsDigit(Byte c) { return c >= '0' && c <= '9'; }

#ifdef SOBESEDNIK_RTF_AVX512

#define SOBESEDNIK_AVX512_TARGET \
  __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))

// Classes of the 7-bit characters for the block loop: a hex digit's value in
// the low four bits, kHexDigit for hex digits, kWordCharacter for what may go
// on a control word (letters, digits, "-").
constexpr Byte kHexDigit = 0x10;
constexpr Byte kWordCharacter = 0x20;

alignas(64) constexpr std::array<Byte, 128> kClasses = [] {
  std::array<Byte, 128> classes{};
  for (unsigned c = 0; c < 128; ++c) {
    const Byte b = static_cast<Byte>(c);
    if (IsLetter(b) || IsDigit(b) || b == '-') classes[c] = kWordCharacter;
    if (HexValue(c) >= 0) classes[c] |= kHexDigit | static_cast<Byte>(HexValue(c));
  }
  return classes;
}();

// The class of every byte of `bytes`; 0 for bytes 0x80-0xFF.
SOBESEDNIK_AVX512_TARGET inline __m512i Classify(__m512i bytes, __m512i low_table,
                                                 __m512i high_table) {
  const __mmask64 ascii = _mm512_cmpge_epi8_mask(bytes, _mm512_setzero_si512());
  return _mm512_maskz_permutex2var_epi8(ascii, low_table, bytes, high_table);
}

// The class of every byte of `bytes`, bytes 0x80-0xFF taking that of their
// low seven bits: enough where a wrong class can only make the loop stop.
SOBESEDNIK_AVX512_TARGET inline __m512i ClassifyLoosely(__m512i bytes, __m512i low_table,
                                                        __m512i high_table) {
  return _mm512_permutex2var_epi8(low_table, bytes, high_table);
}

// The block loop for processors with AVX-512 VBMI2. It takes what fills most
// of a knowledge file: plain characters, "\'hh" escapes, "\par" (with its
// delimiting space) and line breaks of the source.
//
// Blocks go at a fixed stride of 64 bytes, so no block waits for the one
// before it to be parsed. Four more loads, one to four bytes further on, put
// a token's later bytes under its backslash: masked compares find every
// token, and an escape's value is computed in its backslash's place. The
// token's other bytes are dropped (for a token begun near the end of a
// block, some of them in the next block), and one compress instruction packs
// the kept bytes. The loop stops before the first byte it cannot take (a
// brace, a backslash that starts neither token), or where `end` or `out_end`
// is near, and leaves the rest to the scalar loop.
SOBESEDNIK_AVX512_TARGET const Byte* CopyRunBlocks(const Byte* p, const Byte* end, char*& out,
                                                   const char* out_end) {
  constexpr std::ptrdiff_t kReach = 64 + 4;  // a block and its lookahead
  constexpr std::ptrdiff_t kStore = 64;      // every block stores 64 bytes
  char* o = out;
  const __m512i low_table = _mm512_load_si512(kClasses.data());
  const __m512i high_table = _mm512_load_si512(kClasses.data() + 64);
  const __m512i backslash = _mm512_set1_epi8('\\');
  const __m512i hex_digit = _mm512_set1_epi8(kHexDigit);
  const __m512i word_character = _mm512_set1_epi8(kWordCharacter);
  const __m512i high_nibble = _mm512_set1_epi8(static_cast<char>(0xF0));
  const __m512i line_feed = _mm512_set1_epi8('\n');
  // Bytes at the start of this block that belong to a token begun in the
  // block before.
  uint64_t carried = 0;

  while (end - p >= kReach && out_end - o >= kStore) {
    const __m512i b0 = _mm512_loadu_si512(p);
    const __m512i b1 = _mm512_loadu_si512(p + 1);
    const __m512i b2 = _mm512_loadu_si512(p + 2);
    const __m512i b3 = _mm512_loadu_si512(p + 3);
    const __m512i b4 = _mm512_loadu_si512(p + 4);
    const __m512i c2 = Classify(b2, low_table, high_table);
    const __m512i c3 = Classify(b3, low_table, high_table);
    // A byte 0x80-0xFF does end a control word, but may be taken for a
    // letter here; then "\par" is not recognised and the scalar loop takes it.
    const __m512i c4 = ClassifyLoosely(b4, low_table, high_table);

    const __mmask64 backslashes = _mm512_cmpeq_epi8_mask(b0, backslash);
    __mmask64 escapes = _mm512_mask_cmpeq_epi8_mask(backslashes, b1, _mm512_set1_epi8('\''));
    escapes = _mm512_mask_test_epi8_mask(escapes, c2, hex_digit);
    escapes = _mm512_mask_test_epi8_mask(escapes, c3, hex_digit);
    __mmask64 pars = _mm512_mask_cmpeq_epi8_mask(backslashes, b1, _mm512_set1_epi8('p'));
    pars = _mm512_mask_cmpeq_epi8_mask(pars, b2, _mm512_set1_epi8('a'));
    pars = _mm512_mask_cmpeq_epi8_mask(pars, b3, _mm512_set1_epi8('r'));
    pars = _mm512_mask_testn_epi8_mask(pars, c4, word_character);
    const uint64_t spaced_pars = _mm512_mask_cmpeq_epi8_mask(pars, b4, _mm512_set1_epi8(' '));
    const uint64_t line_breaks =
        _mm512_cmpeq_epi8_mask(b0, _mm512_set1_epi8('\r')) | _mm512_cmpeq_epi8_mask(b0, line_feed);
    const uint64_t braces = _mm512_cmpeq_epi8_mask(b0, _mm512_set1_epi8('{')) |
                            _mm512_cmpeq_epi8_mask(b0, _mm512_set1_epi8('}'));

    // A token's three bytes after its backslash are dropped, as is the space
    // after "\par". Tokens are at least four bytes apart, so multiplying by
    // 0b1110 sets those three bits for each without carries; the high half
    // of the product holds the bits that fall into the next block.
    const uint64_t tokens = escapes | pars;
    unsigned long long spill;
    const uint64_t inner = _mulx_u64(tokens, 14, &spill);
    const uint64_t dropped = inner | spaced_pars << 4 | carried | line_breaks;
    const uint64_t stops = (backslashes & ~tokens) | braces;
    const unsigned taken = stops != 0 ? static_cast<unsigned>(_tzcnt_u64(stops)) : 64;

    // An escape's value: the high nibble from its first digit's value
    // shifted up (the 16-bit shift also moves class bits into the low nibble
    // of the byte above, which the select leaves out), the low nibble from
    // its second digit's. 0xE4 selects bits of the first operand where the
    // third has ones, of the second elsewhere.
    const __m512i values =
        _mm512_ternarylogic_epi32(_mm512_slli_epi16(c2, 4), c3, high_nibble, 0xE4);
    __m512i text = _mm512_mask_blend_epi8(escapes, b0, values);
    text = _mm512_mask_mov_epi8(text, pars, line_feed);
    uint64_t keep = ~dropped;
    if (taken < 64) keep &= (uint64_t{1} << taken) - 1;
    _mm512_storeu_si512(o, _mm512_maskz_compress_epi8(keep, text));
    o += _mm_popcnt_u64(keep);
    if (taken < 64) {
      // Every token before a stop ends before it: a token's bytes after its
      // backslash are a quote, letters or digits, never a stop.
      out = o;
      return p + taken;
    }
    carried = spill | spaced_pars >> 60;
    p += 64;
  }
  out = o;
  // The last bytes of a token begun near the end of the last block are
  // accounted for already: skip them.
  return p + _tzcnt_u64(~carried);
}

bool HasAvx512Vbmi2() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi") &&
                          __builtin_cpu_supports("avx512vbmi2");
  return has;
}

#endif  // SOBESEDNIK_RTF_AVX512

// Copies plain characters and "\'hh" escapes from `p` to `out`, stopping at
// any other token, at `end` or where the output would pass `out_end`.
template <bool kConvert>
inline const Byte* CopyRun(const Byte* p, const Byte* end, char*& out, const char* out_end) {
#ifdef SOBESEDNIK_RTF_AVX512
  if constexpr (!kConvert) {
    if (HasAvx512Vbmi2()) p = CopyRunBlocks(p, end, out, out_end);
  }
#endif
  char* o = out;
  // One byte out for every byte or more in, so bounding the input bounds the
  // output.
  const Byte* const limit = std::min(end, p + (out_end - o));
  while (p < limit) {
    const Byte c = *p;
    Byte value;
    if (c == '\\') {
      if (end - p < 4 || p[1] != '\'') break;
      const unsigned v = kHexHigh[p[2]] | kHexLow[p[3]];
      if (v > 0xFF) break;
      value = static_cast<Byte>(v);
      p += 4;
    } else {
      if (kRunBreaks[c]) break;
      value = c;
      ++p;
    }
    if constexpr (kConvert) value = kCp1252Map[value];
    *o++ = static_cast<char>(value);
  }
  out = o;
  return p;
}

class Decoder {
 public:
  Decoder(std::string_view rtf, std::string buffer)
      : p_(reinterpret_cast<const Byte*>(rtf.data())),
        end_(p_ + rtf.size()),
        out_(std::move(buffer)) {
    out_.clear();
    stack_.reserve(64);
    // Outside every group: whatever comes before the document's "{" (a byte
    // order mark, white space) is no text.
    stack_.push_back({Destination::kSkip});
    // The text is never longer than its source, and about a third of it when
    // the source is mostly "\'hh" escapes. Reserving that much, not the whole
    // source size, keeps big documents from taking fresh pages for nothing.
    out_.reserve(rtf.size() / 3 + kChunk);
    o_ = out_end_ = out_.data();
  }

  std::string Run() {
    while (p_ < end_ && !done_) {
      if (out_end_ - o_ < kMinRoom) Grow();
      const GroupState& state = stack_.back();
      if (fallback_ == 0 && state.destination == Destination::kText) {
        // One byte is left for Step.
        p_ = UsesCp1252(state) ? CopyRun<true>(p_, end_, o_, out_end_ - 1)
                               : CopyRun<false>(p_, end_, o_, out_end_ - 1);
        if (p_ >= end_) break;
      }
      Step();
    }
    out_.resize(OutputSize());
    return std::move(out_);
  }

 private:
  // The text is written straight into out_, which grows a chunk at a time;
  // o_ is the end of the text so far, out_end_ the end of out_.
  static constexpr size_t kChunk = 16384;
  static constexpr std::ptrdiff_t kMinRoom = 128;  // CopyRun's block stores and one byte more

  // One token at p_ (p_ < end_).
  void Step() {
    const Byte c = *p_;
    switch (c) {
      case '{':
        ++p_;
        OpenGroup();
        return;
      case '}':
        ++p_;
        CloseGroup();
        return;
      case '\r':
      case '\n':
        ++p_;  // line breaks of the source are no text
        return;
      case '\\':
        ControlSequence();
        return;
      default:
        ++p_;
        DocumentByte(c);
        return;
    }
  }

  void OpenGroup() {
    fallback_ = 0;  // a brace ends "\uN" fallback skipping
    if (stack_.size() == 1) {
      stack_.emplace_back();  // the document's group: body text
    } else if (stack_.size() < kMaxDepth) {
      stack_.push_back(stack_.back());
    } else {
      ++excess_depth_;
    }
  }

  void CloseGroup() {
    fallback_ = 0;
    if (excess_depth_ > 0) {
      --excess_depth_;
    } else if (stack_.size() > 1) {
      stack_.pop_back();
      // The brace that closes the outermost group ends the document.
      if (stack_.size() == 1) done_ = true;
    }
  }

  // A backslash at p_: a control symbol, "\'hh" or a control word.
  void ControlSequence() {
    const Byte* q = p_ + 1;
    if (q == end_) {  // a lone backslash at the very end
      p_ = end_;
      return;
    }
    const Byte c = *q;
    if (IsLetter(c)) {
      ControlWord();
      return;
    }
    p_ = q + 1;
    switch (c) {
      case '\'': {
        // The fast loop takes the good escapes; here they come only while
        // a fallback is skipped or outside body text. An escape with fewer
        // than two digits gives no character; its digits are consumed.
        int digits = 0;
        int value = 0;
        for (; digits < 2 && p_ < end_ && HexValue(*p_) >= 0; ++digits, ++p_) {
          value = value * 16 + HexValue(*p_);
        }
        if (digits == 2) {
          DocumentByte(static_cast<Byte>(value));
        } else {
          NoText();
        }
        return;
      }
      case '\\':
      case '{':
      case '}':
        DocumentByte(c);
        return;
      case '~':
        Character(0xA0);
        return;
      case '_':
        Character('-');
        return;
      case '\r':
      case '\n':
        Character('\n');  // a backslash before a line break is "\par"
        return;
      case '*':
        if (ConsumeFallback()) return;
        stack_.back().destination = Destination::kSkip;
        return;
      default:  // "\-", "\|", "\:" and the unknown
        NoText();
        return;
    }
  }

  // A control word at p_: up to kMaxKeyword letters (a longer run of letters
  // is consumed whole and ignored), an optional signed parameter of up to
  // kMaxParamDigits digits (further digits are consumed and ignored) and one
  // optional delimiting space.
  void ControlWord() {
    const Byte* const name_begin = p_ + 1;
    const Byte* q = name_begin;
    while (q < end_ && IsLetter(*q)) ++q;
    const size_t name_size = static_cast<size_t>(q - name_begin);
    bool negative = false;
    if (end_ - q >= 2 && *q == '-' && IsDigit(q[1])) {
      negative = true;
      ++q;
    }
    int64_t param = 0;
    int digits = 0;
    for (; q < end_ && IsDigit(*q); ++q, ++digits) {
      if (digits < kMaxParamDigits) param = param * 10 + (*q - '0');
    }
    if (negative) param = -param;
    const bool has_param = digits > 0;
    if (q < end_ && *q == ' ') ++q;
    p_ = q;

    const Keyword* keyword =
        name_size <= kMaxKeyword
            ? FindKeyword({reinterpret_cast<const char*>(name_begin), name_size})
            : nullptr;

    if (keyword != nullptr && keyword->action == Action::kBinary) {
      // The data is skipped even when "\bin" itself is a fallback character.
      const int64_t available = end_ - p_;
      p_ += param <= 0 ? 0 : std::min(param, available);
      NoText();
      return;
    }
    if (ConsumeFallback()) return;
    if (keyword == nullptr) return;

    GroupState& state = stack_.back();
    const int value = static_cast<int>(std::clamp<int64_t>(param, INT_MIN, INT_MAX));
    switch (keyword->action) {
      case Action::kByte:
        Character(keyword->value);
        return;
      case Action::kNothing:
      case Action::kBinary:
        return;
      case Action::kDestination:
        state.destination = Destination::kSkip;
        return;
      case Action::kFontTable:
        if (state.destination == Destination::kText) state.destination = Destination::kFontTable;
        return;
      case Action::kFont:
        state.font = has_param && value >= 0 ? value : -1;
        return;
      case Action::kDefaultFont:
        default_font_ = value;
        return;
      case Action::kCharset:
        if (state.destination == Destination::kFontTable && state.font >= 0 &&
            state.font < kMaxFonts) {
          if (charsets_.size() <= static_cast<size_t>(state.font)) {
            charsets_.resize(static_cast<size_t>(state.font) + 1, -1);
          }
          charsets_[static_cast<size_t>(state.font)] =
              static_cast<int16_t>(std::clamp(value, -1, 255));
        }
        return;
      case Action::kCodePage:
        document_cp1252_ = value == 1252;
        return;
      case Action::kUnicodeSkip:
        state.unicode_skip = std::max(value, 0);
        return;
      case Action::kPlain:
        state.font = -1;
        return;
      case Action::kUnicode:
        if (!has_param) return;
        UnicodeCharacter(param < 0 ? param + 65536 : param);
        fallback_ = state.unicode_skip;
        return;
    }
  }

  void UnicodeCharacter(int64_t code_point) {
    if (stack_.back().destination != Destination::kText) return;
    if (code_point >= 0xDC00 && code_point <= 0xDFFF && OutputSize() == after_high_surrogate_) {
      return;  // the second half of a pair whose "?" is already written
    }
    const int byte = code_point >= 0 && code_point <= 0x10FFFF
                         ? UnicodeToCp1251(static_cast<char32_t>(code_point))
                         : -1;
    Put(byte < 0 ? Byte{'?'} : static_cast<Byte>(byte));
    if (code_point >= 0xD800 && code_point <= 0xDBFF) after_high_surrogate_ = OutputSize();
  }

  // True (and one less to skip) when the current token is a fallback
  // character of the last "\uN".
  bool ConsumeFallback() {
    if (fallback_ == 0) return false;
    --fallback_;
    return true;
  }

  // A byte of the document's code page.
  void DocumentByte(Byte c) {
    if (ConsumeFallback()) return;
    const GroupState& state = stack_.back();
    if (state.destination != Destination::kText) return;
    Put(UsesCp1252(state) ? kCp1252Map[c] : c);
  }

  // A CP1251 character.
  void Character(Byte c) {
    if (ConsumeFallback()) return;
    if (stack_.back().destination != Destination::kText) return;
    Put(c);
  }

  // A token that stands for a character but gives no text.
  void NoText() { ConsumeFallback(); }

  // "\'hh" bytes go through Windows-1252 only in a document that names code
  // page 1252, in a font of the Western charset or of no stated charset.
  bool UsesCp1252(const GroupState& state) const {
    if (!document_cp1252_) return false;
    const int font = state.font >= 0 ? state.font : default_font_;
    if (font < 0 || static_cast<size_t>(font) >= charsets_.size()) return true;
    const int charset = charsets_[static_cast<size_t>(font)];
    return charset < 0 || charset == kCharsetAnsi;
  }

  void Put(Byte c) { *o_++ = static_cast<char>(c); }
  size_t OutputSize() const { return static_cast<size_t>(o_ - out_.data()); }

  void Grow() {
    const size_t size = OutputSize();
    out_.resize(out_.size() + kChunk);
    o_ = out_.data() + size;
    out_end_ = out_.data() + out_.size();
  }

  const Byte* p_;
  const Byte* const end_;
  std::vector<GroupState> stack_;  // stack_[0] is outside every group
  size_t excess_depth_ = 0;        // open groups beyond kMaxDepth
  bool done_ = false;
  bool document_cp1252_ = false;
  int default_font_ = 0;
  std::vector<int16_t> charsets_;  // by font number; -1 when not stated
  int fallback_ = 0;               // "\uN" fallback characters still to skip
  size_t after_high_surrogate_ = SIZE_MAX;
  std::string out_;
  char* o_ = nullptr;
  char* out_end_ = nullptr;
};

}  // namespace

bool LooksLikeRtf(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  const size_t start = bytes.find_first_not_of(" \t\r\n\f\v");
  if (start == std::string_view::npos) return false;
  return bytes.substr(start, 5) == "{\\rtf";
}

std::string DecodeRtf(std::string_view rtf) { return Decoder(rtf, std::string()).Run(); }

void DecodeRtf(std::string_view rtf, std::string* text) {
  *text = Decoder(rtf, std::move(*text)).Run();
}

}  // namespace sobesednik
