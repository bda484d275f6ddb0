// The four shadings as pixel rules over one frame's fields, written into a
// given image: the texture's own passes (TWaterTexture::Shade and the
// Draw* steps) write into a new animation image, the stage values and an
// export into images of their own.
#pragma once

#include <cstdint>
#include <memory>

#include "core/available_memory.h"
#include "core/execution_context.h"
#include "engine/lit_ramp.h"
#include "engine/pipeline.h"
#include "engine/water_texture.h"

namespace vundral {

class DeferredHeights;

namespace shading {

// Each shades frame.Index of image from the frame's heights (Heightmap) or
// slopes (the three others, made from the heights while shading); image has
// the texture's size. With later, where the frame's certificate defers its
// requests (engine/deferred_heights.h): while it is not made, the pixels in
// doubt are noted in it (and written from the stored heights); once made,
// only those pixels are made again, from its exact heights.
void Heightmap(const TFrame& frame, double s, TImage& image, DeferredHeights* later = nullptr);
void NormalMap(const TFrame& frame, double s, NormalConvention convention, TImage& image,
               DeferredHeights* later = nullptr);
// The lit-colour ramp (the draw dialog's "Textur", DrawReflection).
void LitColour(const TFrame& frame, const ReflectionLighting& light, TImage& image, DeferredHeights* later = nullptr);
// The look-up into a picture (the draw dialog's "Referenz", DrawTexture).
void ReferencePicture(const TFrame& frame, double s, const TImage& picture, TImage& image,
                      DeferredHeights* later = nullptr);
// The rule of draw.Mode (any but the caustics, which are no rule per frame);
// light is LightingOf(draw), reference given for the reference mode.
void Frame(const TFrame& frame, const DrawSettings& draw, const ReflectionLighting& light, const TImage* reference,
           TImage& image, DeferredHeights* later = nullptr);
// Frame on every frame of t in parallel; the requests that defer are made
// once after the frames' loop, on the context's threads, and their pixels
// made again. Throws std::bad_alloc and JobCancelled.
void Frames(const TWaterTexture& t, const DrawSettings& draw, const ReflectionLighting& light,
            const TImage* reference, TImage& image, const ExecutionContext& context);

}  // namespace shading

// The lit-colour shading's lighting of draw.
ReflectionLighting LightingOf(const DrawSettings& draw);

// Shades every frame as draw says into a new image, leaving the texture and
// its animation image as they are. The heights must still be kept and, for
// the slope-based modes, MaxDeviation measured (RenderDeviationmap).
// reference is needed by the reference mode. Fails when the heights are
// gone, memory does not suffice (said as for use) or the job is cancelled.
Expected<std::unique_ptr<TImage>> ShadeNewImage(const TWaterTexture& texture, const DrawSettings& draw,
                                                const TImage* reference, MemoryUse use,
                                                const ExecutionContext& context);
// The same for an export's image of its own.
Expected<std::unique_ptr<TImage>> ShadeNewImage(const TWaterTexture& texture, const DrawSettings& draw,
                                                const TImage* reference, const ExecutionContext& context);

}  // namespace vundral
