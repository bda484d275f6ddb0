#include <algorithm>
#include <cmath>

#include "io/image_io.h"

namespace vundral {

// Each scaled side is the pixmap side times the ratio, rounded to the
// nearest pixel and at least one; the side that sets the ratio fills the
// panel exactly. The leftover space is split with the odd pixel on the
// right or at the bottom. Empty panels and pixmaps show nothing.
PixelRect FitCentered(int panelWidth, int panelHeight, int pixmapWidth, int pixmapHeight) {
  if (panelWidth <= 0 || panelHeight <= 0 || pixmapWidth <= 0 || pixmapHeight <= 0) return {};
  const double ratio = std::min(double(panelWidth) / pixmapWidth, double(panelHeight) / pixmapHeight);
  const auto scaled = [ratio](int side, int panelSide) {
    const double exact = std::round(double(side) * ratio);
    return std::clamp(int(std::min(exact, double(panelSide))), 1, panelSide);
  };
  PixelRect rect;
  rect.Width = scaled(pixmapWidth, panelWidth);
  rect.Height = scaled(pixmapHeight, panelHeight);
  rect.X = (panelWidth - rect.Width) / 2;
  rect.Y = (panelHeight - rect.Height) / 2;
  return rect;
}

}  // namespace vundral
