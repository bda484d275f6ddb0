// How the preview shows the texture: zoom, tiling, playback and the lit view.
// The standard view (tiles over the whole canvas at 1:1, 10 frames per
// second) is the default; everything here is a way of looking only and never
// changes what is saved.
#pragma once

#include <string>

#include "engine/blend.h"
#include "messages/translation.h"
#include "platform/gui.h"
#include "ui/lit_view.h"

namespace vundral::ui {

// kFill tiles the whole canvas from its top-left corner (the standard
// view); the others draw that many tiles across and down, centred.
enum class Tiling { kFill = 0, kOne = 1, kTwo = 2, kThree = 3 };

struct PreviewView {
  static constexpr int cMinFramesPerSecond = 1;
  static constexpr int cMaxFramesPerSecond = 60;

  double Zoom = 1.0;
  // The zoom follows the canvas so that the texture (fill, 1 x 1) or the
  // block of tiles stays wholly visible; any other zoom command ends it.
  bool Fit = false;
  Tiling Tiles = Tiling::kFill;
  bool Paused = false;
  int FramesPerSecond = 10;
  // Single frames asked for while paused (+ on, - back), not yet drawn.
  int PendingSteps = 0;
  bool Lit = false;
  LitLight Light;
  // Counts the changes of Light, for the lit frames kept.
  int LightVersion = 0;
  // How the frames are blended while playing; kNone steps from frame to
  // frame (the standard view).
  BlendMode Blending = BlendMode::kNone;

  // Milliseconds between frames: 100 at the standard 10 frames per second.
  int FramePeriodMs() const { return 1000 / FramesPerSecond; }
};

// Where the tiles go: the first tile's top-left corner, the size every tile
// is drawn at, and how many columns and rows are drawn.
struct TileGrid {
  int OriginX = 0;
  int OriginY = 0;
  int TileWidth = 0;
  int TileHeight = 0;
  int Columns = 0;
  int Rows = 0;
};

// The zoom at which the texture (kFill, kOne) or the block of tiles fills as
// much of the canvas as it can while staying wholly inside.
double FitZoom(gui::Size canvas, int textureWidth, int textureHeight, Tiling tiles);
// The zoom the view draws at (FitZoom while fitting).
double ShownZoom(const PreviewView& view, gui::Size canvas, int textureWidth, int textureHeight);
// The tiles for the canvas. In kFill at zoom 1 these are the standard
// tiles: columns 0 .. width / texture width, rows likewise, from (0, 0).
TileGrid LayTiles(gui::Size canvas, int textureWidth, int textureHeight, double zoom, Tiling tiles);
// The next zoom of the steps 1/16 .. 16 (1:1 among them) above (steps > 0)
// or below the given one, steps times; kept within the steps.
double ZoomStep(double zoom, int steps);
// The next playback speed of the steps 1 .. 60 frames per second.
int SpeedStep(int framesPerSecond, int steps);
// "100 %", "33,3 %" (German) / "33.3 %" (English), in words' language.
std::string ZoomText(const gui::Translation& words, double zoom);

}  // namespace vundral::ui
