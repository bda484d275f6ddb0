// Reading pictures and writing PNG files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/pixmap.h"
#include "core/status.h"

namespace vundral {

// Writes the pixmap as an 8-bit RGBA PNG (signature, IHDR, IDAT..., IEND and
// nothing else, not interlaced, the library's default row filters) with the
// zlib level clamped to 0..9. The bytes go to a temporary file in the target's
// folder that is renamed over the target, so an existing file is either
// replaced whole or left as it was. The error names the path and the reason.
// Keeps no state between calls: different files may be saved from several
// threads at once.
Status SavePixmapAsPng(const TPixmap& pixmap, const std::string& path, int level);

// Loads a BMP, PNG or JPEG picture (recognised by its content) as a one-frame
// image at its own size, pixels as stored: storage without alpha reads as
// alpha 255, grey as equal red, green and blue. A file that cannot be read
// gives an error naming the path; a picture that cannot be decoded gives a
// short reason ("truncated file", "unsupported BMP compression", "not a BMP,
// PNG or JPEG picture", "picture too large: W x H"). Neither keeps state
// between calls; a hostile file gives an error, never a crash.
Expected<std::unique_ptr<TImage>> LoadImage(const std::string& path);
Expected<std::unique_ptr<TImage>> LoadImageFromMemory(const std::uint8_t* data, std::size_t size);

// The most pixels a picture may have; a header claiming more is refused
// before anything is decoded.
constexpr std::uint64_t kMaxPicturePixels = std::uint64_t(1) << 28;

struct PixelRect {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const PixelRect&) const = default;
};

// Where a pixmap of pixmapWidth x pixmapHeight is shown in a panel of
// panelWidth x panelHeight: scaled uniformly by the smaller of the two ratios
// panel size / pixmap size, so that the whole picture fits, and centred.
// Each scaled side is round(side x ratio), at least 1; the offsets are
// (panel - scaled) / 2 rounded down. An empty panel or pixmap gives an
// empty rectangle at (0, 0).
PixelRect FitCentered(int panelWidth, int panelHeight, int pixmapWidth, int pixmapHeight);

}  // namespace vundral
