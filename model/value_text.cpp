/*
 * Reads option text as integers, finite reals or opaque colours, accepting only a full read, and
 * writes a colour back as "#RRGGBB". Every reader uses from_chars, so results do not depend on the
 * locale.
 */
#include "model/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vundral {

std::optional<long long> ParseInteger(const std::string& text) {
  long long value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars refuses a leading '+', so one is skipped here; "+" alone then leaves nothing to
  // read and is refused.
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  // A mismatched end refuses trailing text such as "12px"; a number too big for long long is an
  // error.
  if (error != std::errc() || end != last || first == last) return std::nullopt;
  return value;
}

std::optional<double> ParseReal(const std::string& text) {
  double value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  // from_chars reads decimal text the same in every locale.
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  // The general format also reads "inf" and "nan", which isfinite refuses.
  if (error != std::errc() || end != last || first == last || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<Argb> ParseColor(const std::string& text) {
  std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
  if (hex.size() != 6) return std::nullopt;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(hex.data(), hex.data() + 6, value, 16);
  if (error != std::errc() || end != hex.data() + 6) return std::nullopt;
  // The alpha byte is forced opaque: "#12ab34" gives 0xFF12AB34.
  return 0xFF000000u | value;
}

std::string FormatColor(Argb color) {
  char text[8];
  // The mask drops alpha, so the buffer needs only '#', six digits and the terminator.
  std::snprintf(text, sizeof text, "#%06X", unsigned(color & 0xFFFFFFu));
  return text;
}

}  // namespace vundral
