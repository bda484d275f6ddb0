// Arranging frames on one sheet: frame i in column i mod C and row i div C,
// counted from the top-left (the row-major flipbook order of Unity's
// texture-sheet animation, Unreal's SubUV and Godot's particle animation).
// The strip is the sheet of one row.
//
// A sheet may have a gutter of G texels around every cell: the cell pitch is
// then W + 2G by H + 2G, frame i's W x H texels start at (column * (W + 2G)
// + G, row * (H + 2G) + G), and every texel of the cell holds the frame's
// own wrapped texel: cell texel (u, v) is frame texel ((u - G) mod W,
// (v - G) mod H). Sampling just outside a frame's rectangle therefore reads
// what the tiling texture would, on the sheet and on its mip levels.
#pragma once

#include <algorithm>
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
// The grid with rows besides: rows 0 is the above; rows alone (columns 0)
// gives R' = min(rows, frames) rows of ceil(F / R') columns; both together
// give exactly that grid (columns and rows each at most frames), which
// FindConflict refuses when it holds fewer cells than frames.
SheetShape GridShape(int frames, int columns, int rows);
// The power-of-two grid: the smallest power of two C with C * C >= frames,
// and the smallest power of two R with R * C >= frames (8 x 4 for 32 frames,
// 4 x 4 for 16, 4 x 2 for 8).
SheetShape PowerOfTwoShape(int frames);
// The sheet each picture of a layout holds: the strip F x 1, the grid as
// above, a single frame 1 x 1.
SheetShape SheetShapeOf(const ExportSettings& settings, int frames);
// The gutter of a layout's pictures: settings.Gutter for the strip and the
// grid; single frames are written as they are (each file tiles by itself).
int SheetGutterOf(const ExportSettings& settings);

// The geometry of a sheet of frames of Width x Height with a gutter.
struct SheetGeometry {
  int Width = 1;
  int Height = 1;
  int Gutter = 0;
  SheetShape Shape;

  int PitchX() const { return Width + 2 * Gutter; }
  int PitchY() const { return Height + 2 * Gutter; }
  long long SheetWidth() const { return (long long)PitchX() * Shape.Columns; }
  long long SheetHeight() const { return (long long)PitchY() * Shape.Rows; }
};

// The geometry of the pictures an export of frames of width x height writes.
SheetGeometry SheetGeometryOf(const ExportSettings& settings, int width, int height, int frames);

// Sheet row y of frames first, first + 1, ... (frames of them in all):
// runs of texels that come from one frame row are passed as
// copy(sheetX, frame, frameX, frameY, count), texels of cells without a
// frame as empty(sheetX, count), left to right, covering the whole row.
template <class Copy, class Empty>
void ForSheetRow(const SheetGeometry& g, int frames, int first, int y, const Copy& copy, const Empty& empty) {
  const int pitchX = g.PitchX();
  const int cellRow = y / g.PitchY();
  const int cells = g.Shape.Columns * g.Shape.Rows;
  // (v - G) mod H, for v = y's place in its cell.
  const int frameY = ((y % g.PitchY() - g.Gutter) % g.Height + g.Height) % g.Height;
  const int startX = (g.Width - g.Gutter % g.Width) % g.Width;
  for (int c = 0; c < g.Shape.Columns; ++c) {
    const int cell = cellRow * g.Shape.Columns + c;
    const int left = c * pitchX;
    if (cell >= cells || first + cell >= frames) {
      empty(left, pitchX);
      continue;
    }
    int u = 0;
    int frameX = startX;
    while (u < pitchX) {
      const int count = std::min(g.Width - frameX, pitchX - u);
      copy(left + u, first + cell, frameX, frameY, count);
      u += count;
      frameX = 0;
    }
  }
}

// Frames of width x height laid out as shape says with the gutter, the
// texels of every cell as above; cells without a frame stay zero
// (transparent black). frame(i) gives frame i's first sample; every row
// holds width samples. Throws std::bad_alloc when memory does not suffice.
template <class Sample, class FrameStart>
std::vector<Sample> ArrangeSheet(int width, int height, int frames, SheetShape shape, const FrameStart& frame,
                                 int gutter = 0) {
  const SheetGeometry g{width, height, gutter, shape};
  const std::size_t sheetWidth = std::size_t(g.SheetWidth());
  std::vector<Sample> sheet(sheetWidth * std::size_t(g.SheetHeight()));
  for (long long y = 0; y < g.SheetHeight(); ++y) {
    Sample* out = sheet.data() + std::size_t(y) * sheetWidth;
    ForSheetRow(
        g, frames, 0, int(y),
        [&](int x, int i, int fx, int fy, int count) {
          const Sample* row = frame(i) + std::size_t(fy) * std::size_t(width) + std::size_t(fx);
          std::copy(row, row + count, out + x);
        },
        [](int, int) {});
  }
  return sheet;
}

// The RGBA frames of image on one pixmap.
TPixmap ArrangeSheet(const TImage& image, SheetShape shape, int gutter = 0);

}  // namespace vundral
