// The Win32 fields' text rules: what the input field and the exchange path
// keep of a UTF-16 text and where the caret goes, and the interval field's
// characters, arrows and bounds.
#include <gtest/gtest.h>

#include "platform/win32_utf16.h"
#include "tests/fakes/hostile_text.h"
#include "window/win32/field_text.h"
#include "window/win32/interval_text.h"

namespace sobesednik::win32 {
namespace {

TEST(Win32FieldTextTest, KeepsWhatTheRuleKeepsAndMovesTheCaret) {
  struct Case {
    const char* what;
    FieldText typed;
    FieldText phrase;  // KeepTypedPhrase
    FieldText path;    // KeepCp1251
  };
  const std::wstring a300(300, L'a');
  const Case cases[] = {
      {"nothing to drop", {L"привет", 3}, {L"привет", 3}, {L"привет", 3}},
      {"a letter CP1251 lacks before the caret", {L"aāb", 2}, {L"ab", 1}, {L"ab", 1}},
      {"after the caret", {L"aāb", 1}, {L"ab", 1}, {L"ab", 1}},
      {"a surrogate pair, whole", {L"x\U0001F600y", 3}, {L"xy", 1}, {L"xy", 1}},
      {"an unpaired surrogate",
       {std::wstring(L"x") + wchar_t(0xD800) + L"y", 3},
       {L"xy", 2},
       {L"xy", 2}},
      {"line breaks", {L"a\r\nb", 4}, {L"ab", 2}, {L"ab", 2}},
      {"past the 255th", {a300, 300}, {std::wstring(255, L'a'), 255}, {a300, 300}},
      {"CP1251's own signs", {L"€№—", 3}, {L"€№—", 3}, {L"€№—", 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KeepTypedPhrase(c.typed), c.phrase);
    EXPECT_EQ(KeepCp1251(c.typed), c.path);
  }
}

// What the input field keeps of hostile text pasted or put in is the phrase
// the console, the exchange and the Qt field make of it. A Win32 field is
// given C strings: a NUL ends the text there.
TEST(Win32FieldTextTest, HostileTextKeepsThePhraseEveryDoorMakes) {
  for (const HostileText& text : HostileTexts()) {
    SCOPED_TRACE(text.what);
    if (text.utf8.find('\0') != std::string::npos) continue;
    const FieldText typed{Utf16Of(text.utf8), 0};
    EXPECT_EQ(Utf8Of(KeepTypedPhrase(typed).text), text.phrase);
  }
}

TEST(Win32IntervalTextTest, CharactersArrowsAndBounds) {
  for (const wchar_t c : std::wstring(L"0123456789+-,")) EXPECT_TRUE(IntervalFieldTakes(c, L','));
  for (const wchar_t c : std::wstring(L"a. е\r"))
    EXPECT_FALSE(IntervalFieldTakes(c, L',')) << int(c);
  EXPECT_TRUE(IntervalFieldTakes(L'.', L'.'));

  EXPECT_EQ(SteppedInterval(L"1000", 1), L"1001");
  EXPECT_EQ(SteppedInterval(L"60000", 1), L"60000");
  EXPECT_EQ(SteppedInterval(L"1", -1), L"1");
  EXPECT_EQ(SteppedInterval(L"", 1), L"2");
  EXPECT_EQ(SteppedInterval(L"-99999999999999", 1), L"1");

  EXPECT_EQ(IntervalOnLeaving(L"0"), L"1");
  EXPECT_EQ(IntervalOnLeaving(L"60001"), L"60000");
  EXPECT_EQ(IntervalOnLeaving(L"500"), std::nullopt);
  EXPECT_EQ(IntervalOnLeaving(L"1.5"), std::nullopt);
  EXPECT_EQ(IntervalOnLeaving(L""), std::nullopt);
}

}  // namespace
}  // namespace sobesednik::win32
