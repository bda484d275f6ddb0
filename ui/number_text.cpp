#include "ui/number_text.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <limits>

namespace vundral::ui {
namespace {

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The digit's value in the given base, or -1 when it is none.
int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

// The process-wide "C" locale object: strtod_l with it reads "." as the
// decimal separator even when the user's locale uses ",".
locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  return locale;
}

// Length of the longest prefix of text + start that is a decimal real number
// (after white space was skipped): sign, digits, ".", fraction, exponent.
std::size_t DecimalNumberLength(const std::string& text, std::size_t start) {
  std::size_t i = start;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDecimalDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    std::size_t j = i + 1;
    std::size_t fraction = 0;
    while (j < text.size() && IsDecimalDigit(text[j])) ++j, ++fraction;
    if (digits + fraction > 0) {
      i = j;
      digits += fraction;
    }
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t exponentDigits = 0;
    while (j < text.size() && IsDecimalDigit(text[j])) ++j, ++exponentDigits;
    if (exponentDigits > 0) i = j;
  }
  return i - start;
}

// printf would follow the user's locale (the Qt application sets it from the
// environment) and could write "2,500"; to_chars always writes a point.
std::string FormatFixed(double value, int decimals) {
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::int32_t ParseIntegerText(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '%') {
    base = 2;
    ++i;
  } else if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // The magnitude stops growing once it is past every 32-bit value, so long
  // digit strings saturate instead of wrapping around.
  constexpr std::uint64_t kPastRange = std::uint64_t(1) << 32;
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) break;
    if (magnitude < kPastRange) magnitude = magnitude * std::uint64_t(base) + std::uint64_t(digit);
  }
  constexpr std::uint64_t kMax = std::uint64_t(std::numeric_limits<std::int32_t>::max());
  if (negative) {
    if (magnitude > kMax + 1) return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(-std::int64_t(magnitude));
  }
  if (magnitude > kMax) return std::numeric_limits<std::int32_t>::max();
  return std::int32_t(magnitude);
}

std::string FormatIntegerText(std::int32_t value) { return std::to_string(value); }

double ParseRealText(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size() && IsCSpace(text[start])) ++start;
  const std::size_t length = DecimalNumberLength(text, start);
  if (length == 0) return 0.0;
  const std::string number = text.substr(start, length);
  return strtod_l(number.c_str(), nullptr, CLocale());
}

std::string FormatRealText(double value) {
  constexpr std::size_t kWidth = 5;
  // Three decimals is the most that "0.000" leaves room for. Rounding can
  // carry into a new digit (99.996 -> 100.00), so the width is checked on the
  // rounded text and one decimal dropped at a time.
  std::string text;
  for (int decimals = 3; decimals >= 0; --decimals) {
    text = FormatFixed(value, decimals);
    if (text.size() <= kWidth) break;
  }
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) {
    return FormatRealText(0.0);
  }
  return text;
}

}  // namespace vundral::ui
