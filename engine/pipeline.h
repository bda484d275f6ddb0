// One whole run of the pipeline, described by value: what the three dialogs
// choose, step by step, in one struct. The command-line tool fills it from its
// options; the steps below call the same texture operations in the same order
// as the dialogs do.
#pragma once

#include <cstdint>

#include "engine/progress.h"
#include "engine/water_texture.h"

namespace vundral {

enum class BlurKind { kNone, kAverage, kGauss };
enum class DrawMode { kHeightmap, kNormalMap, kTexture, kReference };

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
};

struct PipelineSettings {
  WaterParameters Water;
  BlurKind Blur = BlurKind::kNone;
  int Radius = 4;
  DrawSettings Draw;
};

// The blur dialog's "Weiter": one of the three filters.
Status ApplyBlur(TWaterTexture& texture, BlurKind kind, int radius, const Progress& progress = {});

// The draw dialog's "Fertig": the slope map where the mode needs one, then the
// shading pass. reference must be given for DrawMode::kReference.
Status ApplyDraw(TWaterTexture& texture, const DrawSettings& draw, const TImage* reference,
                 const Progress& progress = {});

}  // namespace vundral
