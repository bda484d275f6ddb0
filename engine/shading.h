// The four shadings as pixel rules over one frame's fields, written into a
// given image: the texture's own passes (TWaterTexture::Draw*) write into
// its animation image, an export may write into an image of its own.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/lit_ramp.h"
#include "engine/pipeline.h"
#include "core/execution_context.h"
#include "engine/water_texture.h"

namespace vundral {
namespace shading {

// The lit-colour shading's parameters: the lighting as the texture keeps it.
using ReflectionLight = ReflectionLighting;

// Each shades frame.Index of image from the frame's heights (Heightmap) or
// slopes (the three others, made from the heights while shading); image has
// the texture's size.
void Heightmap(const TFrame& frame, double s, TImage& image);
void NormalMap(const TFrame& frame, double s, NormalConvention convention, TImage& image);
void Reflection(const TFrame& frame, const ReflectionLight& light, TImage& image);
void Reference(const TFrame& frame, double s, const TImage& picture, TImage& image);

}  // namespace shading

// Shades every frame as draw says into a new image, leaving the texture and
// its animation image as they are: what an export with other draw settings
// than the last drawing's needs (another normal convention, say). The
// heights must still be kept and, for the slope-based modes, MaxDeviation
// measured (RenderDeviationmap). reference is needed by the reference mode.
// Fails when the heights are gone, memory does not suffice or the job is
// cancelled.
Expected<std::unique_ptr<TImage>> ShadeNewImage(const TWaterTexture& texture, const DrawSettings& draw,
                                                const TImage* reference, const ExecutionContext& context = {});

}  // namespace vundral
