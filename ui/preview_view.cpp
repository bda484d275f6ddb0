/*
 * Turns a PreviewView and the canvas size into what the preview draws. FitZoom finds the largest
 * zoom at which the tile block fits the canvas, ShownZoom picks that zoom or the view's own, and
 * LayTiles turns the zoom into a tile size, a tile count and an origin. ZoomStep and SpeedStep
 * walk fixed ladders of zooms and frame rates, and ZoomText labels a zoom as a percentage. Nothing
 * here keeps state.
 */
#include "ui/preview_view.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vundral::ui {

namespace {

constexpr std::array<double, 16> kZoomSteps = {1.0 / 16, 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2,
                                               2.0 / 3,  1.0,     1.5,     2.0,     3.0,     4.0,
                                               6.0,      8.0,     12.0,    16.0};
constexpr std::array<int, 11> kSpeedSteps = {1, 2, 5, 10, 15, 20, 24, 30, 40, 50, 60};

// Fill is measured like a single tile, so fitting in kFill fits one texture.
int TilesAcross(Tiling tiles) { return tiles == Tiling::kFill ? 1 : int(tiles); }

// Never below 1 pixel: for example, 3 at 0.1 gives 1, and 128 at 1/16 gives 8.
int Scaled(int size, double zoom) { return std::max(1, int(std::lround(size * zoom))); }

}  // namespace

double FitZoom(gui::Size canvas, int textureWidth, int textureHeight, Tiling tiles) {
  if (textureWidth <= 0 || textureHeight <= 0) return 1.0;
  const int n = TilesAcross(tiles);
  const double across = double(std::max(1, canvas.Width)) / (double(n) * textureWidth);
  const double down = double(std::max(1, canvas.Height)) / (double(n) * textureHeight);
  double zoom = std::min(across, down);
  // Rounding the tile size up must not push the block past the canvas.
  while (zoom > 0.0 && (n * Scaled(textureWidth, zoom) > std::max(1, canvas.Width) ||
                        n * Scaled(textureHeight, zoom) > std::max(1, canvas.Height))) {
    // Example: a canvas 101 high, kTwo and a texture 100 high give zoom 0.505. The tiles round to
    // 51, and 102 > 101, so one 0.1% cut to 0.504495 gives 50 and the loop ends.
    zoom *= 0.999;
    // Both tiles are already 1 pixel, so shrinking further changes nothing; stop even if the block
    // still overflows.
    if (Scaled(textureWidth, zoom) == 1 && Scaled(textureHeight, zoom) == 1) break;
  }
  return zoom;
}

double ShownZoom(const PreviewView& view, gui::Size canvas, int textureWidth, int textureHeight) {
  return view.Fit ? FitZoom(canvas, textureWidth, textureHeight, view.Tiles) : view.Zoom;
}

TileGrid LayTiles(gui::Size canvas, int textureWidth, int textureHeight, double zoom, Tiling tiles) {
  TileGrid grid;
  grid.TileWidth = zoom == 1.0 ? textureWidth : Scaled(textureWidth, zoom);
  grid.TileHeight = zoom == 1.0 ? textureHeight : Scaled(textureHeight, zoom);
  if (tiles == Tiling::kFill) {
    // One more row and column than fit whole; the viewport clips them.
    grid.Columns = canvas.Width / grid.TileWidth + 1;
    grid.Rows = canvas.Height / grid.TileHeight + 1;
    return grid;
  }
  const int n = TilesAcross(tiles);
  grid.Columns = n;
  grid.Rows = n;
  // Integer centring: a canvas 500 wide with two tiles of 150 gives origin 100. A block larger
  // than the canvas gets a negative origin and is cut on both sides.
  grid.OriginX = (canvas.Width - n * grid.TileWidth) / 2;
  grid.OriginY = (canvas.Height - n * grid.TileHeight) / 2;
  return grid;
}

double ZoomStep(double zoom, int steps) {
  for (; steps > 0; --steps) {
    // The relative tolerance skips a step that equals zoom up to rounding, so 1.0 moves to 1.5,
    // not to itself. An off-ladder 1.2 goes to 1.5 (or to 1.0 going down), and the end steps are
    // kept.
    const auto next = std::find_if(kZoomSteps.begin(), kZoomSteps.end(), [&](double z) { return z > zoom * 1.000001; });
    zoom = next == kZoomSteps.end() ? kZoomSteps.back() : *next;
  }
  for (; steps < 0; ++steps) {
    const auto next =
        std::find_if(kZoomSteps.rbegin(), kZoomSteps.rend(), [&](double z) { return z < zoom * 0.999999; });
    zoom = next == kZoomSteps.rend() ? kZoomSteps.front() : *next;
  }
  return zoom;
}

int SpeedStep(int framesPerSecond, int steps) {
  for (; steps > 0; --steps) {
    // Exact integer steps: 12 goes up to 15 and down to 10, 60 stays 60 going up, and 1 stays 1
    // going down.
    const auto next = std::find_if(kSpeedSteps.begin(), kSpeedSteps.end(), [&](int f) { return f > framesPerSecond; });
    framesPerSecond = next == kSpeedSteps.end() ? kSpeedSteps.back() : *next;
  }
  for (; steps < 0; ++steps) {
    const auto next =
        std::find_if(kSpeedSteps.rbegin(), kSpeedSteps.rend(), [&](int f) { return f < framesPerSecond; });
    framesPerSecond = next == kSpeedSteps.rend() ? kSpeedSteps.front() : *next;
  }
  // Only matters when steps is 0: an input outside 1..60 is brought back, e.g. 0 gives 1.
  return std::clamp(framesPerSecond, PreviewView::cMinFramesPerSecond, PreviewView::cMaxFramesPerSecond);
}

std::string ZoomText(const gui::Translation& words, double zoom) {
  const double percent = zoom * 100.0;
  // Rounds to tenths first so that both branches see the same value: 1/3 gives 33.3, and 1/16
  // gives 6.3 because 62.5 rounds away from zero.
  const double tenths = std::round(percent * 10.0) / 10.0;
  std::string text;
  if (tenths == std::round(tenths)) {
    text = std::to_string(long(std::lround(tenths)));
  } else {
    const long whole = long(std::floor(tenths));
    const long tenth = std::lround((tenths - double(whole)) * 10.0);
    text = words.Decimal(std::to_string(whole) + "." + std::to_string(tenth));
  }
  return text + " %";
}

}  // namespace vundral::ui
