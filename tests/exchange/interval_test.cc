// The interval field's text read as milliseconds: whole numbers clamped into
// 1 to 60000, everything else the lower bound.
#include "exchange/interval.h"

#include <gtest/gtest.h>

#include <string>

namespace sobesednik {
namespace {

struct IntervalCase {
  std::string text;
  int interval;
};

TEST(IntervalTest, FieldTextReadsAsClampedMilliseconds) {
  const IntervalCase cases[] = {
      {"1000", 1000}, {"1", 1},   {"60000", 60000}, {"+250", 250},
      {"  42", 42},   {"007", 7},  // blanks before and leading zeros
      {"0", 1},       {"-5", 1},  {"60001", 60000}, {"99999999999999999999999", 60000},
      {"", 1},        {"+", 1},   {"-", 1},         {"   ", 1},
      {"1,5", 1},     {"1.5", 1}, {"12 ", 1},       {"1-2", 1},
      {"+-3", 1},
  };
  for (const IntervalCase& c : cases) {
    EXPECT_EQ(ReadInterval(c.text), c.interval) << '"' << c.text << '"';
  }
}

TEST(IntervalTest, WholeNumbersKeepTheirValueAndSign) {
  EXPECT_EQ(ParseWholeNumber("-70000"), -70000);
  EXPECT_EQ(ParseWholeNumber("+0"), 0);
  EXPECT_EQ(ParseWholeNumber("-99999999999999999999"), -INT64_MAX);
  EXPECT_FALSE(ParseWholeNumber("1e3"));
  EXPECT_FALSE(ParseWholeNumber("-"));
}

}  // namespace
}  // namespace sobesednik
