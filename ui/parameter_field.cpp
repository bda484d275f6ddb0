/*
 * Turns a parameter table row, found by its key, into a clamped number field. The bounds come from
 * the table, a real's passed through the row's own setter; the start value is the row's value in
 * default TextureSettings, and the tool tip shows the range. Takes tests a change against
 * FindConflict on a copy.
 */
#include "ui/parameter_field.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <variant>

#include "messages/translation.h"

namespace vundral::ui {
namespace {

// An unknown key throws logic_error, so a misspelt key fails when the dialog builds its field.
const settings::Parameter& Find(const char* key) {
  const settings::Parameter* p = settings::FindByKey(key);
  if (p == nullptr) throw std::logic_error(std::string("no parameter with the key ") + key);
  return *p;
}

// The value the table keeps for v: its setter may raise a bound (the
// intensity is held at the single-precision 0.1 the dialog always had).
double Stored(const settings::Parameter& p, double v) {
  // A round trip through fresh settings, so the setter's rounding or raised bound is what comes
  // back.
  TextureSettings s;
  p.Set(s, settings::Value(v));
  return std::get<double>(p.Get(s));
}

// Where the file takes 0, 0 replaces the table's Min as the lower bound.
double Lowest(const settings::Parameter& p) { return p.FileTakesZero ? 0.0 : p.Min; }

std::string Number(const gui::Translation& words, double v) {
  // Whole values below 1e15 print as integers, so 4096 gives "4096"; other values take the
  // shortest to_chars form, passed through words.Decimal.
  if (v == std::trunc(v) && std::fabs(v) < 1e15) return std::to_string((long long)v);
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return words.Decimal(std::string(text, end));
}

}  // namespace

template <>
std::int32_t FieldMin<std::int32_t>(const settings::Parameter& p) {
  return std::int32_t(Lowest(p));
}
template <>
std::int32_t FieldMax<std::int32_t>(const settings::Parameter& p) {
  return std::int32_t(p.Max);
}
template <>
double FieldMin<double>(const settings::Parameter& p) {
  return Stored(p, Lowest(p));
}
template <>
double FieldMax<double>(const settings::Parameter& p) {
  return Stored(p, p.Max);
}

std::string RangeText(const gui::Translation& words, const settings::Parameter& p) {
  return gui::Arg(words.Tr("ParameterField", "%1 bis %2"), {Number(words, Lowest(p)), Number(words, p.Max)});
}

template <class T>
TNumberField<T> ParameterField(gui::Toolkit& gui, const gui::Translation& words, const char* key,
                               const FieldPlace& place) {
  const settings::Parameter& p = Find(key);
  TNumberField<T> field = TNumberField<T>::Create(gui, FieldMin<T>(p), FieldMax<T>(p), place.X, place.Y,
                                                  place.Width, place.Height, place.Parent, 0);
  // The default as the table's own settings hold it, not as --help writes
  // it: the light's position starts at the single-precision 0.2.
  const settings::Value start = p.Get(TextureSettings{});
  // A real's default is held as a double, an integer's as a long long.
  if constexpr (std::is_same_v<T, double>) {
    field.Set(std::get<double>(start));
  } else {
    field.Set(std::int32_t(std::get<long long>(start)));
  }
  gui.SetToolTip(field.Gadget, RangeText(words, p));
  return field;
}

template TNumberField<std::int32_t> ParameterField<std::int32_t>(gui::Toolkit&, const gui::Translation&, const char*,
                                                                 const FieldPlace&);
template TNumberField<double> ParameterField<double>(gui::Toolkit&, const gui::Translation&, const char*,
                                                     const FieldPlace&);

bool Takes(TextureSettings settings, const std::function<void(TextureSettings&)>& change, const char* key) {
  change(settings);
  const std::optional<settings::Conflict> conflict = settings::FindConflict(settings);
  // A conflict without a key, or about another key, still counts as taken; the caller's settings
  // are never changed.
  return !conflict || conflict->Key == nullptr || std::string(conflict->Key) != key;
}

}  // namespace vundral::ui
