// Strict readers of option values, and the colour's text form. Each reads
// the whole text or nothing, the same in every locale.
#pragma once

#include <optional>
#include <string>

#include "core/pixmap.h"

namespace vundral {

// An optional '+' and decimal digits with an optional '-'.
std::optional<long long> ParseInteger(const std::string& text);
// A finite decimal real ("1e-1", "0.25", "+3"); no NaN or infinity.
std::optional<double> ParseReal(const std::string& text);
// Six hex digits, with or without a leading '#': an opaque colour.
std::optional<Argb> ParseColor(const std::string& text);
// "#RRGGBB" in capitals; alpha is left out.
std::string FormatColor(Argb color);

}  // namespace vundral
