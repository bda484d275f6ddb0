// How many bytes a picture read from a pipe may take: a pipe has no size,
// and an endless one after a valid header would otherwise be read until the
// largest picture file there can be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vundral::picture {

// Until the header that gives a picture's size has come, at most this much
// is read.
inline constexpr std::uint64_t kHeaderSearchBytes = std::uint64_t(16) << 20;

// For the first size bytes of a PNG, JPEG or BMP stream: once its header
// has been read, the most bytes the file may hold, twice the picture's
// width x height x bytes per pixel (channels x bytes per sample as the
// header gives them) plus 16 MiB for headers, chunk framing, metadata and
// compression that did not shrink the pixels; nullopt while the header is
// still to come. A stream whose header cannot be read gets the 16 MiB
// alone: the decoder then says what is wrong.
std::optional<std::uint64_t> PictureByteBound(const std::uint8_t* data, std::size_t size);

}  // namespace vundral::picture
