#include "engine/sheet_layout.h"

#include <algorithm>

namespace vundral {

SheetShape GridShape(int frames, int columns) {
  int c = columns;
  if (c <= 0) {
    c = 1;
    while (c * c < frames) ++c;
  }
  c = std::min(c, std::max(frames, 1));
  return {c, (frames + c - 1) / c};
}

SheetShape SheetShapeOf(const ExportSettings& settings, int frames) {
  switch (settings.Layout) {
    case ExportLayout::kStrip:
      return {frames, 1};
    case ExportLayout::kGrid:
      return GridShape(frames, settings.Columns);
    case ExportLayout::kFrames:
      break;
  }
  return {1, 1};
}

TPixmap ArrangeSheet(const TImage& image, SheetShape shape) {
  TPixmap sheet(image.Width() * shape.Columns, image.Height() * shape.Rows);
  for (int i = 0; i < image.Frames() && i < shape.Columns * shape.Rows; ++i)
    sheet.Paste(image.Frame(i), (i % shape.Columns) * image.Width(), (i / shape.Columns) * image.Height());
  return sheet;
}

}  // namespace vundral
