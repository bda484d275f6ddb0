// The conversion rules every shading shares.
#pragma once

#include <cmath>
#include <cstdint>

namespace vundral {

// A real becomes an integer by truncation toward zero; a value that is not a
// number becomes 0 (so does one too large for any integer).
inline std::int64_t TruncToInteger(double v) {
  if (!(std::fabs(v) < 9.2e18)) return 0;
  return std::int64_t(v);
}

// The channel byte of a real: the low 8 bits of its truncated integer.
inline std::uint32_t ChannelByte(double v) { return std::uint32_t(TruncToInteger(v)) & 0xFFu; }

}  // namespace vundral
