/*
 * Checks the text conversions of number_text.h against tables of cases, then the integer and real
 * text fields built on them, driven through a scripted toolkit. ParseIntegerText reads an optional
 * sign and then decimal, "$" hexadecimal or "%" binary digits, saturating at the int32 limits.
 * ParseRealText reads the longest C-locale decimal prefix, and FormatRealText shows a value in at
 * most five characters. The field tests type text, move the focus away and hand each queued event
 * to Update, which parses the text, clamps it and writes the value back as text.
 */
#include "ui/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <random>

#include "tests/support/scripted_toolkit.h"
#include "ui/numeric_fields.h"

namespace vundral::ui {
namespace {

// The limits that out-of-range integer text saturates to: "2147483648" gives kMax and
// "-3000000000" gives kMin, without wrapping.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct IntCase {
  const char* Text;
  std::int32_t Parsed;
};

TEST(ParseIntegerText, ReadsPrefixSignAndDigitsAndSaturates) {
  // Reading stops at the first character that cannot continue the number: "3.9" stops at the point
  // and gives 3, "$FFx" gives 255, and "%102" reads only "10" and gives 2. "$FFFFFFFF" is
  // 4294967295, which lies above kMax, so it saturates instead of becoming -1.
  const IntCase cases[] = {
      {"", 0},
      {"abc", 0},
      {"  42abc", 42},
      {" \t\n\v\f\r12", 12},
      {"3.9", 3},
      {"00042", 42},
      {"+7", 7},
      {"-5", -5},
      {"- 5", 0},  // the sign must touch the digits
      {"-", 0},
      {"$100", 256},
      {"$ff", 255},
      {"$FFx", 255},
      {"-$10", -16},
      {"$", 0},
      {"$g", 0},
      {"%1000", 8},
      {"%102", 2},
      {"%", 0},
      {"2147483647", kMax},
      {"-2147483648", kMin},
      {"2147483648", kMax},
      {"3000000000", kMax},
      {"5000000000", kMax},
      {"-3000000000", kMin},
      {"99999999999999999999999999", kMax},
      {"$FFFFFFFF", kMax},
      {"$100000000", kMax},
      {"-$80000000", kMin},
      {"-$FFFFFFFFFF", kMin},
      {"%111111111111111111111111111111111", kMax},
  };
  for (const IntCase& c : cases) {
    EXPECT_EQ(ParseIntegerText(c.Text), c.Parsed) << "text \"" << c.Text << "\"";
  }
}

struct RealCase {
  const char* Text;
  double Parsed;
};

TEST(ParseRealText, ReadsTheLongestDecimalPrefixInTheCLocale) {
  const double inf = std::numeric_limits<double>::infinity();
  // An exponent with no digits is left out of the prefix, so "1e" and "1e+" give 1.0. "0x10" reads
  // only the "0", and "inf" and "nan" are not read at all. "1e999" overflows to infinity rather
  // than being clamped.
  const RealCase cases[] = {
      {"", 0.0},
      {"abc", 0.0},
      {"1,5", 1.0},  // the comma ends the number
      {".5", 0.5},
      {"-.5", -0.5},
      {"5.", 5.0},
      {".", 0.0},
      {"+.", 0.0},
      {"1e-1", 0.1},
      {"2E2", 200.0},
      {"1e", 1.0},
      {"1e+", 1.0},
      {"1.5e3x", 1500.0},
      {"  \t-2.5 kg", -2.5},
      {"0.2", 0.2},
      {"0x10", 0.0},  // only decimal text is a number
      {"inf", 0.0},
      {"nan", 0.0},
      {"1e999", inf},
      {"-1e999", -inf},
  };
  for (const RealCase& c : cases) {
    EXPECT_EQ(ParseRealText(c.Text), c.Parsed) << "text \"" << c.Text << "\"";
  }
}

TEST(NumberText, IgnoresTheUsersDecimalComma) {
  // The name is copied into a string because the pointer setlocale returns may be overwritten by
  // the next call. The saved locale is restored before any expectation runs, so a failure cannot
  // leave the German comma in place for later tests.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "no German locale installed";
  }
  const double parsed = ParseRealText("1.5");
  const std::string shown = FormatRealText(2.5);
  std::setlocale(LC_ALL, before.c_str());
  EXPECT_EQ(parsed, 1.5);
  EXPECT_EQ(shown, "2.500");
}

struct DisplayCase {
  double Value;
  const char* Shown;
};

// The sign and the point count toward the five characters, so the number of decimals shrinks as
// the integer part grows: 123.456 becomes "123.5" and -1.0 becomes "-1.00". Rounding can add an
// integer digit, so 99.996 becomes "100.0". A negative value that rounds to zero drops its sign:
// -0.004 becomes "0.000".
TEST(FormatRealText, RoundsToFiveCharactersWithoutExponent) {
  const DisplayCase cases[] = {
      {1.0, "1.000"},     {2.5, "2.500"},    {0.2, "0.200"},     {double(0.2f), "0.200"},
      {0.5, "0.500"},     {0.0, "0.000"},    {-1.0, "-1.00"},    {-0.5, "-0.50"},
      {20.0, "20.00"},    {100.0, "100.0"},  {12.34, "12.34"},   {123.456, "123.5"},
      {0.7, "0.700"},     {0.9, "0.900"},    {0.29, "0.290"},    {99.99, "99.99"},
      {99.996, "100.0"},  {9.9996, "10.00"}, {-9.996, "-10.0"},  {0.001, "0.001"},
      {0.0001, "0.000"},  {-0.0001, "0.000"}, {-0.004, "0.000"}, {-0.0, "0.000"},
      {360.0, "360.0"},   {4.0, "4.000"},    {double(0.1f), "0.100"},
  };
  for (const DisplayCase& c : cases) {
    EXPECT_EQ(FormatRealText(c.Value), c.Shown) << "value " << c.Value;
  }
}

// The fixed seed 7 gives the same 20000 values on every run. Each shown text must fit in five
// characters, and formatting its parsed value again must give the same text, so leaving a field
// unchanged never changes what it shows.
TEST(FormatRealText, TextReadBackShowsTheSameText) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> anywhere(-120.0, 120.0);
  std::vector<double> values = {0.29, 0.9, 0.7, 99.99, 99.995, 99.996, 9.9995, 0.0005, -0.0005};
  for (int i = 0; i < 20000; ++i) values.push_back(anywhere(random));
  for (double v : values) {
    const std::string shown = FormatRealText(v);
    ASSERT_LE(shown.size(), 5u) << v;
    EXPECT_EQ(FormatRealText(ParseRealText(shown)), shown) << "value " << v;
  }
}

// The fields on the scripted toolkit: the text a user leaves in the field,
// what the field then holds and shows.
class NumericFieldTest : public ::testing::Test {
 protected:
  testing::ScriptedToolkit tk;
  gui::Gadget window = tk.CreateWindow("w", 0, 0, 100, 100, gui::kNoGadget, 0);

  // The user leaves the field with this text in it.
  template <class Field>
  void Leave(Field& field, const std::string& text) {
    // Leave types the text, then queues a lost focus, then feeds the queue to Update in order, so
    // the field sees the text-change action before the lost focus that reparses it.
    tk.Type(field.Gadget, text);
    tk.LeaveField();
    while (tk.HasPendingEvents()) {
      tk.WaitEvent();
      field.Update();
    }
  }
};

// Within 1 to 4096, parsed text is clamped: "-5" gives 1, "abc" parses to 0 and gives 1, and
// "3000000000" first saturates to kMax and then clamps to 4096.
TEST_F(NumericFieldTest, IntegerFieldParsesAndClampsOnLostFocus) {
  struct Case {
    const char* Typed;
    std::int32_t Value;
    const char* Shown;
  };
  const Case cases[] = {
      {"abc", 1, "1"},       {"  42abc", 42, "42"},   {"3.9", 3, "3"},
      {"$100", 256, "256"},  {"%1000", 8, "8"},       {"-5", 1, "1"},
      {"99999", 4096, "4096"}, {"", 1, "1"},          {"- 5", 1, "1"},
      {"5000000000", 4096, "4096"}, {"3000000000", 4096, "4096"},
      {"-3000000000", 1, "1"}, {"$FFFFFFFF", 4096, "4096"},
  };
  auto field = TIntTextField::Create(tk, 1, 4096, 0, 0, 40, 22, window, 0);
  field.Set(128);
  for (const Case& c : cases) {
    Leave(field, c.Typed);
    EXPECT_EQ(field.Value, c.Value) << "typed \"" << c.Typed << "\"";
    EXPECT_EQ(tk.GetText(field.Gadget), c.Shown) << "typed \"" << c.Typed << "\"";
  }
}

TEST_F(NumericFieldTest, IntegerFieldStartsEmptyAndClampsTheUpperBoundLast) {
  // The minimum 10 is above the maximum 5. The lower bound is applied first, then the upper: 7
  // becomes 10 and then 5, and -360 likewise ends at 5.
  auto field = TIntTextField::Create(tk, 10, 5, 0, 0, 40, 22, window, 0);
  EXPECT_EQ(tk.GetText(field.Gadget), "");
  EXPECT_EQ(field.Value, 0);
  field.Set(7);
  EXPECT_EQ(field.Value, 5);  // a reversed range ends at MaxVal
  field.Set(-360);
  EXPECT_EQ(field.Value, 5);
  EXPECT_EQ(tk.GetText(field.Gadget), "5");
}

TEST_F(NumericFieldTest, RealFieldKeepsTheFullValueUntilTheTextIsReadBack) {
  auto field = TDoubleTextField::Create(tk, -1.0, 1.0, 0, 0, 40, 22, window, 0);
  // Set keeps the widened float exactly, while the text shows three decimals. Only a lost focus
  // reparses "0.200", which turns the value into exactly 0.2.
  field.Set(double(0.2f));
  EXPECT_EQ(field.Value, 0.20000000298023224);
  EXPECT_EQ(tk.GetText(field.Gadget), "0.200");
  // Events other than a lost focus leave the value alone.
  tk.PushEvent({gui::EventId::kAction, field.Gadget, 0});
  tk.WaitEvent();
  field.Update();
  EXPECT_EQ(field.Value, 0.20000000298023224);

  // The lost focus comes from a newly made, different field, yet it still makes this field reparse
  // its text.
  tk.PushEvent({gui::EventId::kLostFocus, tk.CreateTextField("", 0, 0, 1, 1, window, 0), 0});
  tk.WaitEvent();
  field.Update();  // reacts to the lost focus of any field
  EXPECT_EQ(field.Value, 0.2);
  EXPECT_EQ(tk.GetText(field.Gadget), "0.200");
}

TEST_F(NumericFieldTest, RealFieldParsesAndClamps) {
  struct Case {
    const char* Typed;
    double Value;
    const char* Shown;
  };
  // The value comes from the typed text, while the text shown is the rounded form: "0.0001" keeps
  // 0.0001 but shows "0.000".
  const Case cases[] = {
      {"1,5", 1.0, "1.000"},  {".5", 0.5, "0.500"},   {"1e-1", 0.1, "0.100"},
      {"0.0001", 0.0001, "0.000"}, {"5", 1.0, "1.000"}, {"-7", -1.0, "-1.00"},
      {"1e999", 1.0, "1.000"}, {"-1e999", -1.0, "-1.00"}, {"abc", 0.0, "0.000"},
      {"-0.0001", -0.0001, "0.000"}, {"0.29", 0.29, "0.290"},
  };
  auto field = TDoubleTextField::Create(tk, -1.0, 1.0, 0, 0, 40, 22, window, 0);
  field.Set(0.0);
  for (const Case& c : cases) {
    Leave(field, c.Typed);
    EXPECT_EQ(field.Value, c.Value) << "typed \"" << c.Typed << "\"";
    EXPECT_EQ(tk.GetText(field.Gadget), c.Shown) << "typed \"" << c.Typed << "\"";
  }
  // The shown text is stable: leaving the field again changes nothing.
  Leave(field, "0.290");
  EXPECT_EQ(tk.GetText(field.Gadget), "0.290");
}

TEST_F(NumericFieldTest, RealFieldTurnsNaNIntoTheLowerBoundAndClampsUpperLast) {
  // NaN becomes the lower bound, the float 0.1 widened to double. For the reversed range 1 to 0,
  // 0.5 becomes 1 and then 0.
  auto field = TDoubleTextField::Create(tk, double(0.1f), 20.0, 0, 0, 40, 22, window, 0);
  field.Set(std::nan(""));
  EXPECT_EQ(field.Value, 0.10000000149011612);
  EXPECT_EQ(tk.GetText(field.Gadget), "0.100");
  auto reversed = TDoubleTextField::Create(tk, 1.0, 0.0, 0, 0, 40, 22, window, 0);
  reversed.Set(0.5);
  EXPECT_EQ(reversed.Value, 0.0);
}

}  // namespace
}  // namespace vundral::ui
