// Big allocations are checked against what the machine can give before they
// are made, so that a texture that does not fit is refused with a reason
// instead of the process being killed for lack of memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace vundral {

struct WaterParameters;

namespace memory_budget {

// Bytes the machine can still give (AvailableMemoryBytes of the image layer,
// which the picture decoders check against as well).
std::uint64_t AvailableBytes();
// Tests pretend to have a given amount of memory; nullopt goes back to the
// real figure.
void SetAvailableBytesForTesting(std::optional<std::uint64_t> bytes);

// Fails, naming what and how much, when bytes exceed the available memory
// minus a safety margin. Throws nothing: callers check before they allocate,
// often outside their handler for std::bad_alloc.
Status Check(std::uint64_t bytes, std::string_view what);

// The bytes a texture needs through its whole pipeline: raw and filtered
// heights, slope map and animation image of every frame, and the strip that
// an export as one picture adds on top of them.
std::uint64_t TextureBytes(const WaterParameters& parameters);

// "1.5 GiB", "512 KiB", ...
std::string FormatBytes(std::uint64_t bytes);

}  // namespace memory_budget
}  // namespace vundral
