// What a texture costs in memory. Big allocations are checked against what
// the machine can give (core/available_memory.h) before they are made, so
// that a texture that does not fit is refused with a reason instead of the
// process being killed for lack of memory.
#pragma once

#include <cstdint>

#include "core/available_memory.h"

namespace vundral {

struct WaterParameters;

namespace memory_budget {

// The bytes a texture needs through its whole pipeline: raw and filtered
// heights, slope map and animation image of every frame, and the strip that
// an export as one picture adds on top of them.
std::uint64_t TextureBytes(const WaterParameters& parameters);

}  // namespace memory_budget
}  // namespace vundral
