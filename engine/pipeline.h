// One whole run of the pipeline, described by value: what the three dialogs
// choose, step by step, in one struct. The command-line tool fills it from its
// options; the steps below call the same texture operations in the same order
// as the dialogs do.
#pragma once

#include <cstdint>

#include "core/execution_context.h"
#include "engine/caustics.h"
#include "engine/ocean.h"
#include "engine/water_texture.h"

namespace vundral {

enum class BlurKind { kNone, kAverage, kGauss };
enum class DrawMode { kHeightmap, kNormalMap, kTexture, kReference, kCaustics };

struct DrawSettings {
  DrawMode Mode = DrawMode::kTexture;
  // "Max. Höhe" for the heightmap, "Max. Ablenkung" for the three others.
  double Strength = 1.0;
  // The draw dialog's untouched defaults are single-precision values.
  double LightX = double(0.2f);
  double LightY = double(0.2f);
  double LightIntensity = 4.0;
  Argb Ambient = 0xFF0088FFu;
  Argb Light = 0xFFFFFFFFu;
  // Used by the normal-map mode only.
  NormalConvention Normals = NormalConvention::kClassic;
  // Used by the caustics mode only (engine/caustics.h): depth D in texels,
  // height scale A, clip C, K x K photons per texel.
  double CausticDepth = 32.0;
  double CausticHeight = 16.0;
  double CausticClip = 3.0;
  int CausticPhotons = 4;

  bool operator==(const DrawSettings&) const = default;
};

struct PipelineSettings {
  WaterParameters Water;
  // What makes the raw heights: the circular waves of Water, or the ocean.
  WaterModel Model = WaterModel::kWaves;
  OceanParameters Ocean;
  BlurKind Blur = BlurKind::kNone;
  int Radius = 4;
  DrawSettings Draw;
};

// How the frames leave the program: the arrangement of the pictures, their
// depth, an animated preview beside them and the settings file.
enum class ExportLayout { kStrip, kGrid, kFrames };
enum class PreviewFormat { kNone, kWebp, kGif };
// PNG pictures, or OpenEXR files of 32-bit floats (the heightmap and the
// caustics modes only).
enum class PictureFormat { kPng, kExr };
// Which way the motion vectors' green grows: kUp as texture v in OpenGL,
// Unity and Godot, kDown as image rows in DirectX and Unreal.
enum class MotionY { kUp, kDown };
// Which motion vectors: the waves' whole steps (engine/motion_steps.h), or
// vectors fitted so the engine's blend comes closest to the true in-between
// frames (engine/motion_fit.h).
enum class MotionKind { kSteps, kFit };
// What the animated preview shows: the output as written, or the lit view of
// the normal map (engine/lit_view.h).
enum class PreviewView { kOutput, kLit };

struct ExportSettings {
  ExportLayout Layout = ExportLayout::kStrip;
  // Grid only: 1..256, or 0 for the smallest C with C * C >= frames.
  int Columns = 0;
  // 8, or 16 for 16-bit greyscale PNGs (heightmap and caustics modes only).
  int Depth = 8;
  PictureFormat Format = PictureFormat::kPng;
  PreviewFormat Preview = PreviewFormat::kNone;
  // <stem>.json with every setting that made the pictures.
  bool WriteSettingsFile = false;
  // <stem>_motion.png (.exr) beside the pictures, in their layout
  // (engine/motion_vectors.h).
  bool MotionVectors = false;
  MotionY MotionYAxis = MotionY::kUp;
  int MotionDepth = 16;  // 16 (RGB, 16 bits) or 8 (RGBA, 8 bits); PNG only
  MotionKind MotionVectorKind = MotionKind::kFit;
  // The preview's picture (engine/preview_frames.h): what it shows, the
  // light of the lit view (a point of the disc of radius 1, as the view's
  // drag) over its base colour, tiles x tiles copies of each frame, and its
  // frame rate.
  PreviewView PreviewShows = PreviewView::kOutput;
  double LitX = 0.0;
  double LitY = 0.0;
  Argb LitColor = 0xFF2A6EA8u;
  int PreviewTiles = 1;
  int PreviewFps = 10;
  // Sheets (strip and grid): texels of each frame's own wrapped texels
  // around every cell (engine/sheet_layout.h), and the grid's rows (0: from
  // the columns).
  int Gutter = 0;
  int Rows = 0;

  bool operator==(const ExportSettings&) const = default;
};

// The caustics mode's parameters of draw.
CausticsParameters CausticsOf(const DrawSettings& draw);

// The previews play at 10 frames per second unless the export says otherwise
// (ExportSettings::PreviewFps).
constexpr int kPreviewFrameMilliseconds = 100;

// The blur dialog's "Weiter": one of the three filters.
Status ApplyBlur(TWaterTexture& texture, BlurKind kind, int radius, const ExecutionContext& context = {});

// The draw dialog's "Fertig": the slope map where the mode needs one, then the
// shading pass. reference must be given for DrawMode::kReference. The
// caustics replace the animation image only once every frame is done.
Status ApplyDraw(TWaterTexture& texture, const DrawSettings& draw, const TImage* reference,
                 const ExecutionContext& context = {});

}  // namespace vundral
