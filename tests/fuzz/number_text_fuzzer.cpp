// Fuzzes the texts of the numeric fields: parsing never fails, formatting
// then parsing then formatting is stable, a shown real is within half a unit
// of its last decimal of the value, and a field always ends within its
// range showing exactly its value.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "tests/support/scripted_toolkit.h"
#include "ui/number_text.h"
#include "ui/numeric_fields.h"

namespace {

using namespace vundral;
using namespace vundral::ui;

void Require(bool condition, const char* what, const std::string& text) {
  if (!condition) {
    std::fprintf(stderr, "property violated: %s (text \"%s\")\n", what, text.c_str());
    std::abort();
  }
}

int Decimals(const std::string& shown) {
  const std::size_t point = shown.find('.');
  return point == std::string::npos ? 0 : int(shown.size() - point - 1);
}

void CheckInteger(const std::string& text) {
  const std::int32_t value = ParseIntegerText(text);
  const std::string shown = FormatIntegerText(value);
  Require(ParseIntegerText(shown) == value, "an integer reads back", text);
  Require(ParseIntegerText(" \t" + text) == value, "leading white space is skipped", text);
}

void CheckRealValue(double value, const std::string& text) {
  if (!std::isfinite(value)) return;
  const std::string shown = FormatRealText(value);
  const double back = ParseRealText(shown);
  Require(FormatRealText(back) == shown, "format, parse, format is stable", text);
  Require(shown.find_first_of("eE") == std::string::npos, "never exponent notation", text);
  Require(shown.size() <= 5 || Decimals(shown) == 0, "five characters unless no decimal fits", text);
  Require(shown != "-0.000" && !(back == 0 && std::signbit(back) && shown[0] == '-'), "no negative zero", text);
  // Rounded to nearest at the shown decimals (plus the rounding of the
  // decimal text to a double). A small negative value has room for two
  // decimals only ("-0.00"); rounded to zero there it shows "0.000".
  const bool negativeToZero = value < 0 && shown == "0.000";
  const double unit = std::pow(10.0, negativeToZero ? -2 : -Decimals(shown));
  const double slack = 0.5 * unit + std::fabs(value) * 4 * std::numeric_limits<double>::epsilon();
  Require(std::fabs(back - value) <= slack, "shown value within half a unit", text);
}

void CheckReal(const std::string& text) {
  const double value = ParseRealText(text);
  Require(!std::isnan(value), "no text reads as NaN", text);
  CheckRealValue(value, text);
}

// Typing the text into a field of each range the dialogs use, then leaving
// it: the value ends in the range and the field shows it; leaving again
// changes nothing more.
// Types the text into the field and lets it read the text back.
template <class Field>
void TypeAndLeave(testing::ScriptedToolkit& tk, Field& field, const std::string& text) {
  tk.Type(field.Gadget, text);
  tk.LeaveField();
  while (tk.HasPendingEvents()) {
    tk.WaitEvent();
    field.Update();
  }
}

void CheckFields(const std::string& text) {
  testing::ScriptedToolkit tk;
  const gui::Gadget window = tk.CreateWindow("Felder", 0, 0, 200, 200, gui::kNoGadget, 0);
  const std::int32_t intRanges[][2] = {{1, 4096}, {1, 256}, {1, 99999}, {-360, 360}, {1, 100}};
  for (const auto& range : intRanges) {
    TIntTextField field = TIntTextField::Create(tk, range[0], range[1], 0, 0, 40, 22, window, 0);
    for (int round = 0; round < 2; ++round) {
      TypeAndLeave(tk, field, round == 0 ? text : tk.GetText(field.Gadget));
      Require(field.Value >= range[0] && field.Value <= range[1], "an integer field stays in its range", text);
      Require(tk.GetText(field.Gadget) == FormatIntegerText(field.Value), "an integer field shows its value", text);
    }
  }
  const double realRanges[][2] = {{0.0, 100.0}, {0.0, 1.0}, {-1.0, 1.0}, {double(0.1f), 20.0}};
  for (const auto& range : realRanges) {
    TDoubleTextField field = TDoubleTextField::Create(tk, range[0], range[1], 0, 0, 40, 22, window, 0);
    std::string first;
    for (int round = 0; round < 2; ++round) {
      TypeAndLeave(tk, field, round == 0 ? text : tk.GetText(field.Gadget));
      Require(field.Value >= range[0] && field.Value <= range[1], "a real field stays in its range", text);
      Require(tk.GetText(field.Gadget) == FormatRealText(field.Value), "a real field shows its value", text);
      if (round == 0) first = tk.GetText(field.Gadget);
    }
    Require(tk.GetText(field.Gadget) == first, "leaving a real field again changes nothing", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckInteger(text);
  CheckReal(text);
  // The same bytes as binary numbers, for values no text reaches quickly.
  if (size >= sizeof(std::int32_t)) {
    std::int32_t i;
    std::memcpy(&i, data, sizeof i);
    Require(ParseIntegerText(FormatIntegerText(i)) == i, "every 32-bit integer reads back", text);
  }
  if (size >= sizeof(double)) {
    double d;
    std::memcpy(&d, data, sizeof d);
    CheckRealValue(d, text);
  }
  if (size <= 64) CheckFields(text);
  return 0;
}
