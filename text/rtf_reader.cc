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
// state (rtf_byte_loop.h); before it a block loop for the processor's
// instruction set, picked once per document, takes 64 bytes at a time and
// "\par" and source line breaks too (rtf_block_loops.h). Everything else
// drops to the general step, which handles one token and hands back.
#include "text/rtf_reader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "text/cp1251.h"
#include "text/rtf_byte_loop.h"
#include "text/simd/rtf_block_loops.h"

namespace sobesednik {
namespace {

using rtf::Byte;
using rtf::HexValue;

// --- byte tables ---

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

}  // namespace

namespace rtf {

class Decoder {
 public:
  Decoder(std::string_view rtf, std::string buffer, SimdChoice loop)
      : p_(reinterpret_cast<const Byte*>(rtf.data())),
        end_(p_ + rtf.size()),
        block_loop_(rtf::BlockLoopFor(loop)),
        out_(std::move(buffer)) {
    out_.clear();
    Begin();
    // The text is never longer than its source, and about a third of it when
    // the source is mostly "\'hh" escapes. Reserving that much, not the whole
    // source size, keeps big documents from taking fresh pages for nothing.
    out_.reserve(rtf.size() / 3 + kChunk);
    o_ = out_end_ = out_begin_ = out_.data();
  }

  // Decodes the `size` bytes at `rtf` in place: the text is written over the
  // document from its start. Every byte of text takes one byte of the
  // document or more, so the text never overtakes what is still to be read;
  // a block loop, which stores kBlockStore bytes at a time, runs only while
  // the text is that far behind.
  Decoder(char* rtf, size_t size, SimdChoice loop)
      : p_(reinterpret_cast<const Byte*>(rtf)),
        end_(p_ + size),
        block_loop_(rtf::BlockLoopFor(loop)),
        in_place_(true) {
    Begin();
    o_ = out_begin_ = rtf;
    out_end_ = rtf + size;
  }

  // Decodes a document given piece by piece (RtfStreamDecoder): each piece
  // is decoded by Feed into a buffer of the caller's.
  explicit Decoder(SimdChoice loop)
      : p_(nullptr), end_(nullptr), block_loop_(rtf::BlockLoopFor(loop)), fixed_buffer_(true) {
    Begin();
  }

  // Decodes the next piece, appending its text to the `text_size` bytes of
  // text at `text`, whose buffer ends at `buffer_end`: at least the piece's size
  // and kMinSpare beyond the text. Returns the size of the text.
  size_t Feed(const char* piece, size_t size, char* text, size_t text_size, char* buffer_end) {
    p_ = begin_ = reinterpret_cast<const Byte*>(piece);
    end_ = p_ + size;
    out_begin_ = text;
    o_ = text + text_size;
    out_end_ = buffer_end;
    // What a "\binN" before this piece left of its data to skip.
    const uint64_t skipped = std::min<uint64_t>(binary_left_, size);
    p_ += skipped;
    binary_left_ -= skipped;
    return Run();
  }

  bool done() const { return done_; }

  // How many bytes of the input (of the piece given to Feed) were read.
  size_t consumed() const { return static_cast<size_t>(p_ - begin_); }

  // The size of the text, which starts where the output began.
  size_t Run() {
    while (p_ < end_ && !done_) {
      if (!in_place_ && !fixed_buffer_ && out_end_ - o_ < kMinSpare) Grow();
      const GroupState& state = stack_.back();
      if (fallback_ == 0 && passing_ == 0 && state.destination == Destination::kText) {
        // One byte is left for Step. Escapes that go through code page
        // 1252 are converted one by one.
        if (UsesCp1252(state)) {
          p_ = rtf::CopyBytes(p_, end_, o_, out_end_ - 1, &kCp1252Map);
        } else {
          if (block_loop_ != nullptr &&
              (!in_place_ || reinterpret_cast<const char*>(p_) - o_ >= rtf::kBlockStore)) {
            p_ = block_loop_(p_, end_, o_, out_end_ - 1);
          }
          p_ = rtf::CopyBytes(p_, end_, o_, out_end_ - 1, nullptr);
        }
        if (p_ >= end_) break;
      }
      Step();
    }
    return OutputSize();
  }

  std::string TakeText() {
    out_.resize(OutputSize());
    return std::move(out_);
  }

 private:
  // The text is written straight into out_, which grows a chunk at a time;
  // o_ is the end of the text so far, out_end_ the end of out_.
  static constexpr size_t kChunk = 16384;
  static constexpr std::ptrdiff_t kMinSpare = 128;  // a block loop's stores and one byte more
  static_assert(kMinSpare > rtf::kBlockStore);
  static_assert(kMinSpare <= static_cast<std::ptrdiff_t>(RtfStreamDecoder::kSpareBytes));

  void Begin() {
    stack_.reserve(64);
    // Outside every group: whatever comes before the document's "{" (a byte
    // order mark, white space) is no text.
    stack_.push_back({Destination::kSkip});
  }

  // One token at p_ (p_ < end_).
  void Step() {
    const Byte c = *p_;
    switch (c) {
      case '{':
        ++p_;
        OpenGroup();
        break;
      case '}':
        ++p_;
        CloseGroup();
        break;
      case '\r':
      case '\n':
        ++p_;  // line breaks of the source are no text
        break;
      case '\\':
        ControlSequence();
        break;
      default:
        ++p_;
        DocumentByte(c);
        break;
    }
    if (mark_after_token_) {
      // The last fallback character of a pair's first half is written.
      after_high_surrogate_ = OutputSize();
      mark_after_token_ = false;
    }
  }

  void OpenGroup() {
    EndFallback();  // a brace ends a "\uN" fallback
    if (stack_.size() == 1) {
      stack_.emplace_back();  // the document's group: body text
    } else if (stack_.size() < kMaxDepth) {
      stack_.push_back(stack_.back());
    } else {
      ++excess_depth_;
    }
  }

  void CloseGroup() {
    EndFallback();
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
      const int64_t skipped = param <= 0 ? 0 : std::min(param, available);
      p_ += skipped;
      // Data that goes on past a piece is skipped in the pieces after it.
      binary_left_ = param <= 0 ? 0 : static_cast<uint64_t>(param - skipped);
      NoText();
      return;
    }
    // The next character is no fallback of the one before.
    if (keyword != nullptr && keyword->action == Action::kUnicode && has_param) EndFallback();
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
        UnicodeCharacter(param < 0 ? param + 65536 : param, state.unicode_skip);
        return;
    }
  }

  // "\uN" with `skip` fallback characters after it. A character CP1251
  // holds is written and its fallback skipped; for one it cannot hold the
  // fallback the writer gave is the text, and only a character without one
  // becomes "?". The two halves of a surrogate pair are one character.
  void UnicodeCharacter(int64_t code_point, int skip) {
    if (stack_.back().destination != Destination::kText) {
      fallback_ = skip;
      return;
    }
    const bool low_surrogate = code_point >= 0xDC00 && code_point <= 0xDFFF;
    if (low_surrogate && OutputSize() == after_high_surrogate_) {
      fallback_ = skip;  // the pair's text is written already
      after_high_surrogate_ = SIZE_MAX;
      return;
    }
    const int byte = code_point >= 0 && code_point <= 0x10FFFF
                         ? UnicodeToCp1251(static_cast<char32_t>(code_point))
                         : -1;
    high_surrogate_ = code_point >= 0xD800 && code_point <= 0xDBFF;
    if (byte >= 0) {
      Put(static_cast<Byte>(byte));
      fallback_ = skip;
    } else if (skip > 0) {
      passing_ = skip;
      passed_any_ = false;
    } else {
      Put('?');
    }
    if (passing_ == 0 && high_surrogate_) after_high_surrogate_ = OutputSize();
  }

  // True (and one less to skip) when the current token is a fallback
  // character of the last "\uN" and gives no text. A fallback that stands
  // for a character CP1251 lacks is let through, counted.
  bool ConsumeFallback() {
    if (passing_ > 0) {
      passed_any_ = true;
      if (--passing_ == 0 && high_surrogate_) mark_after_token_ = true;
      return false;
    }
    if (fallback_ == 0) return false;
    --fallback_;
    return true;
  }

  // A token that is no fallback character (a brace, the next "\uN") ends
  // the fallback of the last "\uN": a character whose fallback was cut off
  // before it began is "?".
  void EndFallback() {
    fallback_ = 0;
    if (passing_ == 0) return;
    passing_ = 0;
    if (!passed_any_ && stack_.back().destination == Destination::kText) Put('?');
    if (high_surrogate_) after_high_surrogate_ = OutputSize();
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
  size_t OutputSize() const { return static_cast<size_t>(o_ - out_begin_); }

  void Grow() {
    const size_t size = OutputSize();
    out_.resize(out_.size() + kChunk);
    o_ = out_.data() + size;
    out_begin_ = out_.data();
    out_end_ = out_.data() + out_.size();
  }

  const Byte* p_;
  const Byte* begin_ = p_;
  const Byte* end_;
  const rtf::BlockLoop block_loop_;  // null: the byte loop alone
  std::vector<GroupState> stack_;    // stack_[0] is outside every group
  size_t excess_depth_ = 0;          // open groups beyond kMaxDepth
  bool done_ = false;
  bool document_cp1252_ = false;
  int default_font_ = 0;
  std::vector<int16_t> charsets_;  // by font number; -1 when not stated
  int fallback_ = 0;               // "\uN" fallback characters still to skip
  int passing_ = 0;                // fallback characters still to let through
  bool passed_any_ = false;        // one of them has come
  bool high_surrogate_ = false;    // the last "\uN" was the first half of a pair
  bool mark_after_token_ = false;  // after_high_surrogate_ is due once this token is done
  size_t after_high_surrogate_ = SIZE_MAX;
  const bool in_place_ = false;
  const bool fixed_buffer_ = false;  // the caller's buffer, never grown
  uint64_t binary_left_ = 0;         // "\binN" data still to skip in later pieces
  std::string out_;
  char* out_begin_ = nullptr;
  char* o_ = nullptr;
  char* out_end_ = nullptr;
};

}  // namespace rtf

bool LooksLikeRtf(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  const size_t start = bytes.find_first_not_of(" \t\r\n\f\v");
  if (start == std::string_view::npos) return false;
  return bytes.substr(start, 5) == "{\\rtf";
}

using rtf::Decoder;

std::string DecodeRtf(std::string_view rtf) {
  Decoder decoder(rtf, std::string(), SimdChoice::kAuto);
  decoder.Run();
  return decoder.TakeText();
}

void DecodeRtf(std::string_view rtf, std::string* text) { DecodeRtf(rtf, text, SimdChoice::kAuto); }

void DecodeRtf(std::string_view rtf, std::string* text, SimdChoice loop, size_t* document_size) {
  Decoder decoder(rtf, std::move(*text), loop);
  decoder.Run();
  *text = decoder.TakeText();
  if (document_size != nullptr) *document_size = decoder.consumed();
}

size_t DecodeRtfInPlace(char* rtf, size_t size, SimdChoice loop, size_t* document_size) {
  Decoder decoder(rtf, size, loop);
  const size_t text_size = decoder.Run();
  if (document_size != nullptr) *document_size = decoder.consumed();
  return text_size;
}

RtfStreamDecoder::RtfStreamDecoder(SimdChoice loop) : decoder_(std::make_unique<Decoder>(loop)) {}

RtfStreamDecoder::~RtfStreamDecoder() = default;

size_t RtfStreamDecoder::Decode(std::string_view piece, FileBytes* text) {
  if (piece.empty() || decoder_->done()) return 0;
  const size_t before = text->size();
  char* const buffer = text->Resize(before + piece.size() + kSpareBytes);
  text->Resize(decoder_->Feed(piece.data(), piece.size(), buffer, before,
                              buffer + before + piece.size() + kSpareBytes));
  return decoder_->consumed();
}

bool RtfStreamDecoder::done() const { return decoder_->done(); }

}  // namespace sobesednik
