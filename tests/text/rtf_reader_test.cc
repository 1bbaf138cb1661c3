// Tests of the RTF reader: documents shaped like those real word processors
// save, every kind of escape and destination, and broken input that must give
// its text without crashing or hanging. Every decoding test runs once for
// each loop the decoder can take the text with (byte by byte, AVX2,
// AVX-512), and says so when this processor lacks one.
#include "text/rtf_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/cp1251.h"

namespace sobesednik {
namespace {

using namespace std::string_literals;

// Expectations are written in UTF-8 and compared in CP1251.
std::string Cp(std::string_view utf8) { return Utf8ToCp1251(utf8); }

// One expectation: the RTF source and the text it must give, in CP1251 like all decoder output
// here.
struct DecodeCase {
  const char* name;
  std::string rtf;
  std::string text;  // CP1251
};

// Parameterised by SimdChoice, so each TEST_P below runs once per decoding loop. A loop this
// processor cannot run is skipped with a reason in the output rather than failing.
class RtfDecoding : public ::testing::TestWithParam<SimdChoice> {
 protected:
  void SetUp() override {
    if (!ProcessorRuns(GetParam())) {
      GTEST_SKIP() << "this processor cannot run the " << SimdChoiceName(GetParam())
                   << " loop: its decoding is not tested here";
    }
  }

  // The text decoded into a buffer of its own; decoded in place over the
  // document, and decoded piece by piece with the pieces cut after every
  // line break of the source or after every third, it must be the same.
  std::string Decode(std::string_view rtf) const {
    // Starts non-empty, so a DecodeRtf that added to its output instead of replacing it would
    // differ from the in-place and streamed texts.
    std::string text = "previous text";
    DecodeRtf(rtf, &text, GetParam());
    std::string in_place(rtf);
    // DecodeRtfInPlace writes the text over the document's own bytes and returns its length, so
    // the copy is cut to that length before comparing.
    in_place.resize(DecodeRtfInPlace(in_place.data(), in_place.size(), GetParam()));
    EXPECT_EQ(in_place, text) << "decoded in place";
    // Streaming is checked with cuts after every break and after every third break. Tokens, groups
    // and \bin data are split across Decode calls at different places, and the decoder must carry
    // what it has read from one piece to the next.
    for (const int breaks_a_piece : {1, 3}) {
      EXPECT_EQ(DecodeStreamed(rtf, breaks_a_piece), text)
          << "decoded in pieces of " << breaks_a_piece << " line breaks";
    }
    return text;
  }

  // Feeds the source to one RtfStreamDecoder in consecutive pieces, each ending just after a CR or
  // LF byte. CR and LF are counted apart, so a CR LF pair can be split between two pieces.
  std::string DecodeStreamed(std::string_view rtf, int breaks_a_piece) const {
    RtfStreamDecoder decoder(GetParam());
    FileBytes text;
    size_t start = 0;
    int breaks = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
      // ++breaks runs only for a break byte, thanks to &&. With breaks_a_piece 3, "a\r\nb\nc"
      // counts \r as 1, \n as 2 and the \n after b as 3, so the first piece is "a\r\nb\n".
      if ((rtf[i] == '\r' || rtf[i] == '\n') && ++breaks % breaks_a_piece == 0) {
        decoder.Decode(rtf.substr(start, i + 1 - start), &text);
        start = i + 1;
      }
    }
    // The rest after the last cut goes in even when empty, so text with no final break is decoded
    // too.
    decoder.Decode(rtf.substr(start), &text);
    return std::string(text.view());
  }

  void ExpectDecodes(const std::vector<DecodeCase>& cases) const {
    for (const DecodeCase& c : cases) {
      // Decode runs its own expectations for each case, while only this outer one carries the
      // case's name.
      EXPECT_EQ(Decode(c.rtf), c.text) << c.name;
    }
  }
};

// Runs each TEST_P for the byte loop, AVX2 and AVX-512. The lambda names each instance by
// SimdChoiceName, so a failing test's name shows the loop.
INSTANTIATE_TEST_SUITE_P(EveryLoop, RtfDecoding,
                         ::testing::Values(SimdChoice::kByte, SimdChoice::kAvx2,
                                           SimdChoice::kAvx512),
                         [](const ::testing::TestParamInfo<SimdChoice>& loop) {
                           return std::string(SimdChoiceName(loop.param));
                         });

// A plain TEST, so it is never skipped. Each line is 23 bytes, so 500 of them make about 11.5 KB,
// long enough for a block loop. Whatever kAuto picks must give the byte loop's text exactly.
TEST(RtfSimdChoice, AutoTakesTheFastestLoopThisProcessorHas) {
  // Whatever it picks gives the text of the byte loop.
  std::string rtf = "{\\rtf1\\ansi\\ansicpg1251 ";
  for (int i = 0; i < 500; ++i) rtf += "\\'cf\\'f0\\'e8 abc\\par\r\n";
  rtf += "}";
  std::string automatic, byte;
  DecodeRtf(rtf, &automatic, SimdChoice::kAuto);
  DecodeRtf(rtf, &byte, SimdChoice::kByte);
  EXPECT_EQ(automatic, byte);
  // The one-argument DecodeRtf returns the text itself and must agree as well.
  EXPECT_EQ(DecodeRtf(rtf), byte);
}

// Only a lower-case "{\rtf" at the start counts, even with nothing after it. It may follow a whole
// UTF-8 byte order mark and any spaces, tabs, CR and LF. A partial mark, text before it, a space
// after the brace or a bare "\rtf1" do not count.
TEST(LooksLikeRtf, RecognisesTheRtfSignatureOnly) {
  struct Case {
    std::string bytes;
    bool rtf;
  };
  const Case cases[] = {
      {"{\\rtf1\\ansi hello}", true},
      {"{\\rtf", true},
      {"\xEF\xBB\xBF{\\rtf1 x}", true},
      {" \t\r\n{\\rtf1 x}", true},
      {"\xEF\xBB\xBF\r\n  {\\rtf1 x}", true},
      {"", false},
      {"   ", false},
      {"{\\rt", false},
      {"{\\RTF1 x}", false},
      {"{ \\rtf1 x}", false},
      {"hello {\\rtf1 x}", false},
      {"\xEF\xBB{\\rtf1 x}", false},
      {"\\rtf1", false},
      {"{\\pict}", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LooksLikeRtf(c.bytes), c.rtf) << '"' << c.bytes << '"';
  }
}

TEST_P(RtfDecoding, DocumentsOfRealWriters) {
  ExpectDecodes({
      {"rich edit control with font and colour tables",
       "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fswiss\\fcharset204"
       "{\\*\\fname Arial;}Arial CYR;}{\\f1\\fnil\\fcharset0 Calibri;}}\r\n"
       "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
       "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\sa200\\sl276\\slmult1"
       "\\lang1049\\f0\\fs22\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2, \\cf1\\'ec\\'e8\\'f0\\cf0 !\\par\r\n"
       "\\'ca\\'e0\\'ea \\'e4\\'e5\\'eb\\'e0?\\par\r\n}\r\n",
       Cp("Привет, мир!\nКак дела?\n")},
      {"word processor with stylesheet, info, themes and a header",
       "{\\rtf1\\adeflang1025\\ansi\\ansicpg1251\\uc1\\adeff0\\deff0\\stshfdbch0\\deflang1049"
       "{\\fonttbl{\\f0\\froman\\fcharset204\\fprq2{\\*\\panose 02020603050405020304}Times New "
       "Roman;}"
       "{\\f37\\fswiss\\fcharset204\\fprq2 Tahoma;}}\r\n"
       "{\\colortbl;\\red0\\green0\\blue0;}{\\stylesheet{\\ql \\li0\\ri0\\widctlpar\\fs24\\lang1049"
       " \\snext0 Normal;}{\\*\\cs10 \\additive \\ssemihidden Default Paragraph Font;}}\r\n"
       "{\\*\\latentstyles\\lsdstimax156\\lsdlockeddef0{\\lsdlockedexcept Normal;heading 1;}}"
       "{\\*\\rsidtbl \\rsid1792\\rsid13960}{\\*\\generator Microsoft Word 11.0.0000;}"
       "{\\info{\\title \\'c7\\'e0\\'e3\\'ee\\'eb\\'ee\\'e2\\'ee\\'ea}{\\author User}"
       "{\\operator User}{\\creatim\\yr2010\\mo3\\dy1\\hr12\\min5}{\\version1}{\\nofwords1}}"
       "{\\*\\xmlnstbl {\\xmlns1 http://schemas.microsoft.com/office/word/2003/wordml}}"
       "\\paperw11906\\paperh16838\\margl1701\r\n"
       "{\\header \\pard\\plain \\'e2\\'e5\\'f0\\'f5\\par}{\\footerl \\pard footer\\par}"
       "\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\rtlch\\fcs1 \\af0\\afs24\\alang1025 \\ltrch\\fcs0 "
       "\\fs24\\lang1049\\langfe1049 {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid13960 "
       "\\'c4\\'ee\\'e1\\'f0\\'fb\\'e9 \\'e4\\'e5\\'ed\\'fc}{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 "
       "\\insrsid1792 \\par }"
       "{\\*\\themedata 504b030414000600080000002100828abc13fa0000001c020000130000}\r\n"
       "{\\*\\colorschememapping 3c3f786d6c2076657273696f6e3d22312e30}\r\n"
       "{\\*\\datastore 010500000200000018000000}}",
       Cp("Добрый день\n")},
      {"office suite writing \\uN with an \\'hh fallback",
       "{\\rtf1\\ansi\\deff4\\adeflang1025\r\n"
       "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}"
       "{\\f4\\fswiss\\fprq2\\fcharset204 Liberation Sans;}}"
       "{\\colortbl;\\red0\\green0\\blue0;}{\\stylesheet{\\s0\\snext0 Default Style;}}"
       "{\\*\\generator LibreOffice/6.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2}"
       "{\\info{\\creatim\\yr2020\\mo1\\dy1\\hr0\\min0}{\\*\\company "
       "\\'ce\\'ce\\'ce}}\\deftab709\r\n"
       "{\\*\\pgdsctbl\r\n{\\pgdsc0\\pgdscuse451\\pgwsxn11906\\pghsxn16838 Default Style;}}\r\n"
       "\\pard\\plain \\s0\\ql\\ltrpar\\loch\\f4\\fs24\\lang1049{\\rtlch \\ltrch\\loch "
       "\\u1055\\'cf\\u1088\\'f0\\u1080\\'e8\\u1074\\'e2\\u1077\\'e5\\u1090\\'f2 "
       "\\u8212\\'97 \\u8470\\'b9\\u55357\\'3f\\u56832\\'3f}\r\n"
       "\\par }",
       Cp("Привет — №?\n")},
      {"text editor with flat font table and backslash-newline paragraphs",
       "{\\rtf1\\ansi\\ansicpg1251\\cocoartf2639\n"
       "\\cocoatextscaling0\\cocoaplatform0{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n"
       "{\\colortbl;\\red255\\green255\\blue255;}\n"
       "{\\*\\expandedcolortbl;;}\n"
       "\\paperw11900\\paperh16840\\margl1440\\margr1440\\vieww11520\\viewh8400\\viewkind0\n"
       "\\pard\\tx566\\tx1133\\pardirnatural\\partightenfactor0\n"
       "\n"
       "\\f0\\fs24 \\cf0 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2\\\n"
       "\\'ef\\'ee\\'ea\\'e0\\\r\n"
       "last}",
       Cp("Привет\nпока\nlast")},
      {"this program's own header",
       "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}"
       "{\\colortbl ;\\red255\\green0\\blue0;}\\viewkind4\\uc1\\pard\\lang1049\\f0\\fs20 "
       "\\'cf\\'f0\\'e8\\par\r\n}",
       Cp("При\n")},
  });
}

TEST_P(RtfDecoding, UnicodeEscapesAndFallbacks) {
  ExpectDecodes({
      {"uc1 skips one character", "{\\rtf1\\uc1 \\u1055?\\u1088?x}", Cp("Прx")},
      {"uc1 is the default", "{\\rtf1 \\u1055?\\u1088?x}", Cp("Прx")},
      {"uc0 skips nothing", "{\\rtf1\\uc0 \\u1055\\u1088 x}", Cp("Прx")},
      {"uc2 skips two escapes", "{\\rtf1\\uc2 \\u1055\\'cf\\'cf\\u1088 abc}", Cp("Прc")},
      {"uc is scoped to its group", "{\\rtf1\\uc2{\\uc1 \\u1055?x}\\u1088??y}", Cp("Пxрy")},
      {"a control word is one fallback character", "{\\rtf1\\u1055\\emdash z\\u1088\\par y}",
       Cp("Пzрy")},
      {"fallback stops at an opening brace", "{\\rtf1\\uc3\\u1055{a}b}", Cp("Пab")},
      {"fallback stops at a closing brace", "{\\rtf1{\\uc3\\u1055}ab}", Cp("Пab")},
      {"line breaks of the source are no fallback", "{\\rtf1\\u1055\r\n?x}", Cp("Пx")},
      {"\\bin counts as one fallback character", "{\\rtf1\\u1055\\bin2 }{x}", Cp("Пx")},
      {"negative parameter wraps", "{\\rtf1\\u-3913?\\u-1?x}", "??x"},
      {"code points CP1251 holds", "{\\rtf1\\u8470?\\u160?\\u1025?\\u8364?\\u152?}",
       "\xB9\xA0\xA8\x88\x98"},
      {"characters CP1251 lacks", "{\\rtf1\\u233?\\u20013?}", "??"},
      {"surrogate pair is one character", "{\\rtf1 a\\u-10179?\\u-8704?b}", "a?b"},
      {"lone surrogates", "{\\rtf1 \\u56832?\\u55357?x\\u55357?}", "??x?"},
      {"out of range", "{\\rtf1 \\u70000?\\u-70000?\\u99999999999?\\u1114112?x}", "????x"},
      {"\\u without a number is no character", "{\\rtf1 \\u x}", "x"},
      {"huge \\uc ends at the group", "{\\rtf1{\\uc999999999999 \\u1055 abc}d}", Cp("Пd")},
      {"negative \\uc skips nothing", "{\\rtf1\\uc-5 \\u1055 x}", Cp("Пx")},
      {"\\u in a destination", "{\\rtf1{\\*\\x \\u1055?}y}", "y"},
      // A character CP1251 lacks gives the writer's fallback text.
      {"office suite blanks", "{\\rtf1 a\\u8198\\'20\\u8198\\'20b}", "a  b"},
      {"fallback of two characters", "{\\rtf1\\uc2 \\u8734 oo!}", "oo!"},
      {"fallback in letters and an escape", "{\\rtf1\\uc3 \\u8800 n\\'e5q.}", "n\xE5q."},
      {"fallback as a control word", "{\\rtf1 a\\u8199\\emdash b}",
       "a\x97"
       "b"},
      {"fallback of a pair is written once", "{\\rtf1\\uc2 \\u-10179:)\\u-8704:)x}", ":)x"},
      {"no fallback gives ?", "{\\rtf1\\uc0 \\u8198 x}", "?x"},
      {"fallback cut off by a brace", "{\\rtf1 a\\u8198{b}}", "a?b"},
      {"fallback cut off by the next \\u", "{\\rtf1 \\u8198\\u8198 x}", "?x"},
      {"fallback cut short by a brace keeps what came", "{\\rtf1\\uc3 \\u8734 o}x", "o"},
  });
}

// In a \ansicpg1252 document, each \'hh or raw high byte is read as code page 1252 and written in
// CP1251, with "?" where CP1251 lacks the character: \'80 is the euro sign, written as 0x88. Under
// a font with \fcharset204, bytes are kept as they are. A font with no charset, an unknown \f
// number, or \f0 inside a group reads as 1252. \plain returns to the \deff font.
TEST_P(RtfDecoding, CodePages) {
  // A 1251 document, one with no \ansicpg, or one with another code page keeps \'hh bytes as they
  // are, even under a \fcharset0 font. Hex digits may be of either case.
  ExpectDecodes({
      {"1252 document, western font",
       "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
       "{\\f1\\fswiss\\fcharset204 Arial;}}\\f0 caf\\'e9 \\'80\\'93q\\'94\\'a9\\'b0\\'8a "
       "\\f1\\'cf\\'f0\\'e8\\f0\\'e9\\par}",
       Cp("caf? €“q”©°? При?\n")},
      {"1252 document without a font table", "{\\rtf1\\ansi\\ansicpg1252 na\\'efve\\'85}",
       Cp("na?ve…")},
      {"1252 document, raw 8-bit text", "{\\rtf1\\ansi\\ansicpg1252 \xE9\xBB}", Cp("?»")},
      {"1252 document, font of no stated charset",
       "{\\rtf1\\ansicpg1252{\\fonttbl{\\f0 A;}{\\f1\\fcharset204 B;}}\\f0\\'e9\\f1\\'e9}",
       "?\xE9"},
      {"1252 document, font of unknown number",
       "{\\rtf1\\ansicpg1252{\\fonttbl{\\f0\\fcharset204 A;}}\\f7\\'e9}", "?"},
      {"1252 document, cyrillic default font",
       "{\\rtf1\\ansi\\ansicpg1252\\deff1{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 B;}}"
       "\\'cf{\\f0\\'e9}\\'f0{\\plain\\'e8}}",
       Cp("П?ри")},
      {"1251 document with a western font takes bytes as they are",
       "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\\f0 \\'cf\\'e9}",
       "\xCF\xE9"},
      {"no code page named", "{\\rtf1\\ansi \\'cf\\'f0\\'e8}", Cp("При")},
      {"other code page", "{\\rtf1\\ansi\\ansicpg1250 \\'cf\\'f0}", "\xCF\xF0"},
      {"upper and mixed case hex", "{\\rtf1 \\'CF\\'cf\\'Cf\\'cF}", Cp("ПППП")},
  });
}

// \par, \sect, \page, \line and \row give LF, and \tab and \cell give a tab. \~ gives byte 0xA0,
// \- nothing and \_ a hyphen. The named quotes, dashes and bullet give their CP1251 bytes, and \\,
// \{ and \} give the character itself.
TEST_P(RtfDecoding, ControlSymbolsAndNamedCharacters) {
  // One space after a control word is its delimiter and is dropped, so "\fs20  b" keeps one of its
  // two spaces. Any other delimiter stays as text. Unknown, overlong or oversized words and
  // symbols give nothing, and source CR and LF give nothing. Only the first document is read.
  ExpectDecodes({
      {"line, tab and the symbols",
       "{\\rtf1 a\\line b\\tab c\\~d\\-e\\_f\\emdash\\endash\\bullet\\lquote\\rquote"
       "\\ldblquote\\rdblquote \\\\\\{\\}}",
       "a\nb\tc\xA0"
       "de-f\x97\x96\x95\x91\x92\x93\x94\\{}"},
      {"paragraph-ending words", "{\\rtf1 a\\par b\\sect c\\page d\\line e}", "a\nb\nc\nd\ne"},
      {"table", "{\\rtf1\\trowd\\cellx1000\\cellx2000 \\pard\\intbl a\\cell b\\cell\\row after}",
       "a\tb\t\nafter"},
      {"source line breaks are no text", "{\\rtf1 a\r\nb\rc\nd\\par\r\ne}", "abcd\ne"},
      {"one delimiting space is consumed", "{\\rtf1\\fs20 a\\fs20  b\\b0c}", "a bc"},
      {"non-space delimiters stay", "{\\rtf1\\tab-x\\tab;\\par,}", "\t-x\t;\n,"},
      {"a signed parameter", "{\\rtf1\\li-360 x\\par-5 y}", "x\ny"},
      {"overlong parameter", "{\\rtf1\\fs99999999999999999999 x}", "x"},
      {"overlong control word", "{\\rtf1 \\abcdefghijklmnopqrstuvwxyzabcdefghijk x}", "x"},
      {"unknown words and symbols", "{\\rtf1 \\foo\\bar5 a\\|b\\:c}", "abc"},
      {"raw tab and NUL are text", "{\\rtf1 a\tb\0c}"s, "a\tb\0c"s},
      {"escaped NUL", "{\\rtf1 a\\'00b}", "a\0b"s},
      {"text around the document is ignored", "\xEF\xBB\xBF  \r\n{\\rtf1 a}b{\\rtf1 c}", "a"},
  });
}

// A group opened by \* or by a destination word hides all its text, nested groups and any text
// after an inner group to the group's end. Such words here include font, style and list tables,
// headers, footers, footnotes, pictures, objects, field instructions, \listtext and \pntext. A
// field's \fldrslt and plain formatting groups keep their text.
TEST_P(RtfDecoding, DestinationsHoldNoText) {
  ExpectDecodes({
      {"unknown starred group with nested groups",
       "{\\rtf1{\\*\\unknowndest text {nested {deeper} more} end}visible}", "visible"},
      {"field keeps its result",
       "{\\rtf1{\\field{\\*\\fldinst {HYPERLINK \"http://x\"}}{\\fldrslt {\\ul link}}} after}",
       "link after"},
      {"unstarred field instruction", "{\\rtf1{\\field{\\fldinst PAGE}{\\fldrslt 3}}}", "3"},
      {"picture with hex data",
       "{\\rtf1 a{\\pict\\wmetafile8\\picw100 0a0b0c{\\*\\blipuid 1234}ffee}b}", "ab"},
      {"object", "{\\rtf1 a{\\object\\objemb{\\*\\objclass Excel}{\\*\\objdata 0102}}b}", "ab"},
      {"bookmarks", "{\\rtf1 a{\\*\\bkmkstart m}b{\\*\\bkmkend m}c}", "abc"},
      {"headers and footers",
       "{\\rtf1{\\headerl x}{\\headerr y}{\\headerf z}{\\footer w}{\\footerr v}{\\footerf u}b}",
       "b"},
      {"list tables and numbering text",
       "{\\rtf1{\\*\\listtable{\\list{\\listlevel{\\leveltext \\'01\\'95;}}}}"
       "{\\*\\listoverridetable{\\listoverride\\ls1}}{\\listtext \\'95\\tab}item\\par"
       "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}second\\par}",
       "item\nsecond\n"},
      {"footnote", "{\\rtf1 word{\\footnote note}.}", "word."},
      {"text after a destination in the same group stays hidden",
       "{\\rtf1{\\stylesheet{\\s0 Normal;}hidden}shown}", "shown"},
      {"formatting groups keep their text", "{\\rtf1 a{\\b bold {\\i both}}c}", "abold bothc"},
  });
}

// \binN skips the N bytes after its delimiting space without reading them as RTF. In "\pict\bin5
// }{\0\\{" the five bytes "}{", NUL, "\" and "{" are skipped, and the next "}" closes the picture.
// Zero and negative lengths skip nothing, and a length past the end ends the text.
TEST_P(RtfDecoding, BinaryData) {
  ExpectDecodes({
      {"in a picture", "{\\rtf1 a{\\pict\\bin5 }{\0\\{}b}"s, "ab"},
      {"in body text", "{\\rtf1 a\\bin3 xyzb}", "ab"},
      {"zero length", "{\\rtf1 a\\bin0 b}", "ab"},
      {"negative length", "{\\rtf1 a\\bin-5 b}", "ab"},
      {"beyond the end", "{\\rtf1 a\\bin99999999999 xyz}", "a"},
      {"just past the end", "{\\rtf1 a\\bin4 xyz", "a"},
      // Decoded in pieces, data that holds line breaks goes on into the
      // pieces after its own.
      {"holding line breaks", "{\\rtf1 a\\bin8 x\r\ny\n\nz\rb\r\nc}", "abc"},
      {"holding a brace and a break", "{\\rtf1 a{\\pict\\bin4 }\n{\n}b}", "ab"},
  });
}

// Without a leading "{\rtf", the output is empty. Truncation keeps the text read so far and drops
// a half-read escape or word. After \', a non-hex byte ends the escape and comes out as text:
// "\'g1" gives "g1". A valid first digit is consumed, so "\'2z" gives "z". Unclosed groups keep
// their text, and anything after the document's closing brace is dropped.
TEST_P(RtfDecoding, BrokenInputGivesWhatCanBeRead) {
  ExpectDecodes({
      {"empty", "", ""},
      {"not rtf at all", "hello", ""},
      {"truncated in text", "{\\rtf1 ab", "ab"},
      {"truncated in an escape", "{\\rtf1 ab\\'c", "ab"},
      {"truncated after the quote", "{\\rtf1 ab\\'", "ab"},
      {"broken escape", "{\\rtf1 a\\'g1b\\'2zc}",
       "a"
       "g1b"
       "zc"},
      {"truncated control word", "{\\rtf1 ab\\pa", "ab"},
      {"truncated in a font table", "{\\rtf1 x{\\fonttbl{\\f0\\fcharset204", "x"},
      {"lone backslash at the end", "{\\rtf1 a\\", "a"},
      {"backslash before NUL", "{\\rtf1 a\\\0b}"s, "ab"},
      {"unclosed groups", "{\\rtf1 a{b{c", "abc"},
      {"extra closing braces", "{\\rtf1 a}}}}b", "a"},
      {"closing braces before the document", "}}{\\rtf1 a}", "a"},
      {"only braces", "{{{}}}}}", ""},
  });
}

// 100,000 nested braces must neither stop the decoding nor lose its balance. After the balanced
// run closes, "y" is read in the outer group. An unclosed run still gives its text, while braces
// with no "{\rtf" give nothing.
TEST_P(RtfDecoding, DeepNestingIsBoundedAndBalanced) {
  constexpr size_t kDepth = 100000;
  const std::string open(kDepth, '{');
  const std::string close(kDepth, '}');
  ExpectDecodes({
      {"balanced", "{\\rtf1 " + open + "x" + close + "y}", "xy"},
      {"unclosed", "{\\rtf1 " + open + "x", "x"},
      {"only opening braces", open, ""},
  });
}

// Long documents go through a block loop that takes 64 bytes at a time, with
// tokens that straddle blocks; short ones, and documents in code page 1252,
// go byte by byte. Each must read every token at every offset the same way.
// Pieces that end the fast loop are rare here, as in real files, so that
// whole blocks and tokens straddling them come up often.
TEST_P(RtfDecoding, EveryTokenAtEveryOffset) {
  // A token with the text it must give; weight is its share of the draws.
  struct Piece {
    std::string rtf;
    std::string text;
    bool ascii;  // gives the same text in a code page 1252 document
    int weight;
  };
  // Among the pieces are malformed escapes. After \', a non-hex byte and everything after it come
  // out as text, while a valid first digit is consumed. Words that begin like \par are here too:
  // \pard and \parx give nothing, and \par5 gives LF. A high byte right after \par ends the word
  // and is text.
  const std::vector<Piece> pieces = {
      {"\\'cf", "\xCF", false, 20},
      {"\\'C0", "\xC0", false, 5},
      {"\\'41", "A", true, 10},
      {"\\'0a", "\n", true, 2},
      {"\\par ", "\n", true, 6},
      {"\\par\r\n", "\n", true, 6},
      {"\\par\\'41", "\nA", true, 3},
      {"x", "x", true, 10},
      {" ", " ", true, 6},
      {"\r\n", "", true, 3},
      {"\n", "", true, 1},
      {"\xE9", "\xE9", false, 3},
      {"\\'zz", "zz", true, 1},
      {"\\'\xB0"
       "1",
       "\xB0"
       "1",
       false, 1},  // low seven bits those of "0" and "1"
      {"\\'1\xB1", "\xB1", false, 1},
      // Control bytes that a careless lower-casing would make digits.
      {"\\'\x13"
       "a",
       "\x13"
       "a",
       true, 1},
      {"\\'a\x15", "\x15", true, 1},
      {"\\par\xE1", "\n\xE1", false, 1},
      {"\\par\xDC", "\n\xDC", false, 1},
      {"\\par5 ", "\n", true, 1},
      {"\\pard ", "", true, 1},
      {"\\parx ", "", true, 1},
      {"\\tab ", "\t", true, 1},
      {"\\{", "{", true, 1},
      {"\\\\", "\\", true, 1},
      {"{\\b b}", "b", true, 1},
      {"\\u1088?", "\xF0", true, 1},
  };
  // Each index appears weight times, so random() % draw.size() picks a piece in proportion to its
  // weight: "\'cf", of weight 20, comes up 20 times as often as a piece of weight 1.
  std::vector<size_t> draw;  // piece indices, each as often as its weight
  for (size_t i = 0; i < pieces.size(); ++i) draw.insert(draw.end(), pieces[i].weight, i);
  std::mt19937 random(7);
  // 1252 documents draw only pieces whose text is the same in both code pages.
  for (const bool cp1252 : {false, true}) {
    const std::string header =
        cp1252 ? "{\\rtf1\\ansi\\ansicpg1252 " : "{\\rtf1\\ansi\\ansicpg1251 ";
    // Shifts of 0 to 130 'a' bytes move every token across more than two 64-byte block edges. The
    // random stream runs on from shift to shift, so each shift gets a different body.
    for (size_t shift = 0; shift <= 130; ++shift) {
      std::string body(shift, 'a');
      std::string text(shift, 'a');
      // Pieces are added until the body reaches 2000 bytes, so it may end a few bytes past that.
      while (body.size() < 2000) {
        const Piece& piece = pieces[draw[random() % draw.size()]];
        // continue draws again without adding, so a 1252 body still reaches 2000 bytes.
        if (cp1252 && !piece.ascii) continue;
        body += piece.rtf;
        text += piece.text;
      }
      // ASSERT stops at the first failing shift, so one failure is reported rather than hundreds.
      ASSERT_EQ(Decode(header + body + "}"), text)
          << (cp1252 ? "1252" : "1251") << ", shift " << shift;
    }
  }
}

// A block loop tells the bytes it takes by their classes (hex digits, the
// quote, "p", braces, line breaks, backslashes), some of them looked up by
// each half of the byte apart. Every byte value, in every place of the
// tokens and amid long plain runs, at every offset within a block, must be
// read as the byte loop reads it.
TEST_P(RtfDecoding, EveryByteBesideTheTokensReadsAsByByte) {
  // The byte loop gives the expected text here, so for it the test would only compare it with
  // itself.
  if (GetParam() == SimdChoice::kByte) GTEST_SKIP() << "the byte loop is the reference here";
  for (int value = 0; value < 256; ++value) {
    const std::string b(1, static_cast<char>(value));
    // Each piece puts the byte in one place of a token. It may stand as either hex digit of \', or
    // as any letter of "\par" or right after it. It may also follow a 40-byte plain run before an
    // escape, or sit between two escapes and a 70-byte run.
    const std::string pieces[] = {"\\'" + b + "1",
                                  "\\'1" + b,
                                  "\\" + b + "ar ",
                                  "\\p" + b + "r ",
                                  "\\pa" + b + " ",
                                  "\\par" + b,
                                  std::string(40, 'x') + b + "\\'e0",
                                  "\\'e0\\'e1" + b + std::string(70, 'y')};
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1251 ";
    // Before each piece go 0 to 63 'z' bytes, so the piece moves against the 64-byte blocks from
    // round to round.
    for (int offset = 0; offset < 64; ++offset) {
      for (const std::string& piece : pieces) rtf += std::string(offset, 'z') + piece;
    }
    rtf += "}";
    std::string expected;
    // The expected text comes from the byte loop on the same document, so all 256 values are
    // covered with no hand-written text. This includes "}", which ends the document early.
    DecodeRtf(rtf, &expected, SimdChoice::kByte);
    ASSERT_EQ(Decode(rtf), expected) << "byte " << value;
  }
}

// Each line is 35 source bytes and gives 10 bytes of text, so 700,000 bytes of source give 200,000
// of text.
TEST_P(RtfDecoding, LongTextCrossesTheOutputBuffer) {
  // Long runs of escapes, plain text and tokens together, so output blocks
  // are flushed in the middle of every kind of run.
  std::string rtf = "{\\rtf1\\ansi\\ansicpg1251 ";
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    rtf += "\\'cf\\'f0\\'e8 abc{\\b x}\\u1088?\\par\r\n";
    expected += Cp("При abcxр\n");
  }
  rtf += "}";
  EXPECT_EQ(Decode(rtf), expected);
}

// Decoded in place, the text stays as far behind the document as the bytes
// read before it: a short header and then plain text keep it close behind,
// escapes put it further back. Either way the text is that of a buffer of its
// own (Decode compares them).
TEST_P(RtfDecoding, InPlaceCloseBehindTheDocument) {
  // "{\rtf " with plain text keeps the write position six bytes behind the read one.
  // "{\rtf1\'e0\'e1" reads 14 bytes for 2 of text, starting twelve behind. Each later \'e2 adds 3
  // to the gap, and each "\par " adds 4.
  for (const bool escapes_first : {false, true}) {
    const std::string head = escapes_first ? "{\\rtf1\\'e0\\'e1" : "{\\rtf ";
    std::string rtf = head;
    std::string expected = escapes_first ? Cp("аб") : "";
    for (int i = 0; i < 3000; ++i) {
      const std::string plain = "plain text " + std::to_string(i) + " ";
      // Every 50th chunk gets an escape and every 20th a "\par "; chunk 0 gets both. The space
      // after \par is its delimiter, while the space ending plain is text.
      rtf += plain + (i % 50 == 0 ? "\\'e2" : "") + (i % 20 == 0 ? "\\par " : "");
      expected += plain + (i % 50 == 0 ? Cp("в") : "") + (i % 20 == 0 ? "\n" : "");
    }
    EXPECT_EQ(Decode(rtf + "}"), expected) << head;
  }
}

}  // namespace
}  // namespace sobesednik
