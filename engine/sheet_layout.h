// Arranging frames on one sheet: frame i in column i mod C and row i div C,
// counted from the top-left (the row-major flipbook order of Unity's
// texture-sheet animation, Unreal's SubUV and Godot's particle animation).
// The strip is the sheet of one row.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/pipeline.h"
#include "core/pixmap.h"

namespace vundral {

struct SheetShape {
  int Columns = 1;
  int Rows = 1;
  bool operator==(const SheetShape&) const = default;
};

// The grid for frames (>= 1): columns 1..256 taken as given but at most
// frames; 0 chooses the smallest C with C * C >= frames. Rows = ceil(F / C).
SheetShape GridShape(int frames, int columns);
// The sheet each picture of a layout holds: the strip F x 1, the grid as
// above, a single frame 1 x 1.
SheetShape SheetShapeOf(const ExportSettings& settings, int frames);

// Frames of width x height laid out as shape says, each cell's rows copied
// whole; cells without a frame stay zero (transparent black). frame(i) gives
// frame i's first sample; every row holds width samples. Throws
// std::bad_alloc when memory does not suffice.
template <class Sample, class FrameStart>
std::vector<Sample> ArrangeSheet(int width, int height, int frames, SheetShape shape, const FrameStart& frame) {
  const std::size_t sheetWidth = std::size_t(width) * std::size_t(shape.Columns);
  std::vector<Sample> sheet(sheetWidth * std::size_t(height) * std::size_t(shape.Rows));
  for (int i = 0; i < frames && i < shape.Columns * shape.Rows; ++i) {
    const Sample* source = frame(i);
    const std::size_t left = std::size_t(i % shape.Columns) * std::size_t(width);
    const std::size_t top = std::size_t(i / shape.Columns) * std::size_t(height);
    for (int y = 0; y < height; ++y) {
      const Sample* row = source + std::size_t(y) * std::size_t(width);
      std::copy(row, row + width, sheet.begin() + std::ptrdiff_t((top + std::size_t(y)) * sheetWidth + left));
    }
  }
  return sheet;
}

// The RGBA frames of image on one pixmap.
TPixmap ArrangeSheet(const TImage& image, SheetShape shape);

}  // namespace vundral
