// Text conversions of the clamped numeric fields: what a typed text means as a
// number, and how a number is shown. Independent of the user's locale.
#pragma once

#include <cstdint>
#include <string>

namespace vundral::ui {

// Leading white space, one optional sign, then decimal digits, or binary
// digits after "%", or hexadecimal digits after "$". Reading stops at the
// first character that does not fit; no digit gives 0. A number outside the
// 32-bit range saturates to the nearest 32-bit value.
std::int32_t ParseIntegerText(const std::string& text);

// The decimal form: "-" for negative values, no leading zeros, "0" for zero.
std::string FormatIntegerText(std::int32_t value);

// The C conversion of a decimal text, in the C locale whatever the user's
// locale: leading white space, optional sign, digits with an optional "." and
// fraction, an optional exponent. Reading stops at the first character that
// does not fit; no number gives 0. Hexadecimal, "inf" and "nan" are not
// numbers here. A number too large for a double gives an infinity.
double ParseRealText(const std::string& text);

// The value rounded to nearest in plain decimal notation, with as many
// decimals as fit in five characters (never exponent notation). Reading the
// text back gives a value that shows the same text. A value that rounds to
// zero shows "0.000", never a negative zero.
std::string FormatRealText(double value);

}  // namespace vundral::ui
