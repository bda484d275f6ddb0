/*
 * Turns a frame count and export settings into a sheet's columns and rows, and copies an image's
 * frames onto one pixmap in that layout, with each row filled by ForSheetRow's runs.
 */
#include "engine/sheet_layout.h"

#include <algorithm>
#include <cstring>

namespace vundral {

SheetShape GridShape(int frames, int columns) {
  int c = columns;
  // Automatic choice: the smallest square-ish column count, e.g. 10 frames gives c = 4, then 3
  // rows.
  if (c <= 0) {
    c = 1;
    while (c * c < frames) ++c;
  }
  // Clamped so no column stays empty; zero frames still gives one column.
  c = std::min(c, std::max(frames, 1));
  return {c, (frames + c - 1) / c};
}

SheetShape GridShape(int frames, int columns, int rows) {
  if (rows <= 0) return GridShape(frames, columns);
  const int most = std::max(frames, 1);
  const int r = std::min(rows, most);
  // Rows alone: 10 frames in 3 rows gives 4 columns.
  if (columns <= 0) return {(frames + r - 1) / r, r};
  return {std::min(columns, most), r};
}

SheetShape PowerOfTwoShape(int frames) {
  int c = 1;
  while (c * c < frames) c *= 2;
  int r = 1;
  while (r * c < frames) r *= 2;
  return {c, r};
}

SheetShape SheetShapeOf(const ExportSettings& settings, int frames) {
  switch (settings.Layout) {
    case ExportLayout::kStrip:
      return {frames, 1};
    case ExportLayout::kGrid:
      return GridShape(frames, settings.Columns, settings.Rows);
    case ExportLayout::kFrames:
      break;
  }
  // Single frames, and any layout not listed above, are one frame per picture.
  return {1, 1};
}

int SheetGutterOf(const ExportSettings& settings) {
  return settings.Layout == ExportLayout::kFrames ? 0 : settings.Gutter;
}

SheetGeometry SheetGeometryOf(const ExportSettings& settings, int width, int height, int frames) {
  return SheetGeometry{width, height, SheetGutterOf(settings), SheetShapeOf(settings, frames)};
}

TPixmap ArrangeSheet(const TImage& image, SheetShape shape, int gutter) {
  const SheetGeometry g{image.Width(), image.Height(), gutter, shape};
  TPixmap sheet(int(g.SheetWidth()), int(g.SheetHeight()));
  for (int y = 0; y < sheet.Height(); ++y) {
    std::uint8_t* out = sheet.Row(y);
    ForSheetRow(
        g, image.Frames(), 0, y,
        [&](int x, int i, int fx, int fy, int count) {
          std::memcpy(out + std::size_t(x) * TPixmap::kBytesPerPixel,
                      image.Frame(i).Row(fy) + std::size_t(fx) * TPixmap::kBytesPerPixel,
                      std::size_t(count) * TPixmap::kBytesPerPixel);
        },
        [](int, int) {});
  }
  return sheet;
}

}  // namespace vundral
