// What a texture costs in memory. Big allocations are checked against what
// the machine can give (core/available_memory.h) before they are made, so
// that a texture that does not fit is refused with a reason instead of the
// process being killed for lack of memory.
#pragma once

#include <cstdint>

#include "core/available_memory.h"

namespace vundral {

struct WaterParameters;

namespace memory_budget {

// The bytes a texture holds through its whole pipeline, 24 per texel and
// frame: raw heights (8, kept for refiltering), filtered heights (8), the
// animation image (4) and a second image while a new drawing replaces it (4).
// Pictures are written in bands, never assembled whole.
std::uint64_t TextureBytes(const WaterParameters& parameters);

// What a recomputation of the stage values makes, counted before its first
// stage runs: from new water the raw heights (8 per texel and frame, the
// waves' own bytes aside), from a new filter on the filtered heights with
// the filter's working memory (FilterBytes), and the new animation image (4
// per texel and frame). The values kept from before stay until the new ones
// replace them, so they are already in use, not counted again.
std::uint64_t StageBytes(int width, int height, int frames, bool newRaw, bool newFiltered, bool newImage, bool fft,
                         int threads);

// What filtering the texture holds on top of it: the new filtered heights
// (8 per texel and frame, the old ones stay until the new are complete) and,
// for the FFT method, the kernel's spectrum (8 per texel) plus each running
// thread's scratch: a real field and its spectrum (16 per texel) and the
// exact-zero reach table (4 per texel).
std::uint64_t FilterBytes(int width, int height, int frames, bool fft, int threads);

// What an export's motion vectors hold on top of the texture: the raw
// motion fields (16 per texel and frame), the encoded vectors (4 per texel
// and frame for PNG, 8 for OpenEXR's floats), and each running thread's
// filtered pair (16 per texel) with, for the FFT method, the kernel's
// spectrum (8 per texel) and each thread's scratch (16 per texel).
std::uint64_t MotionBytes(int width, int height, int frames, bool fft, int threads, bool floats);
// What fitted motion vectors hold on top of the texture (engine/motion_fit.h).
std::uint64_t FitBytes(int width, int height, int frames, int threads, bool floats);

// The export's motion vectors of either kind: FitBytes for fitted ones,
// MotionBytes for the steps' own.
std::uint64_t MotionVectorsBytes(int width, int height, int frames, bool fft, int threads, bool floats, bool fit);

// What the caustics shading holds on top of the texture: the new animation
// image (4 per texel and frame) and each running thread's accumulator and
// slopes (32 per texel).
std::uint64_t CausticsBytes(int width, int height, int frames, int threads);

// A bound on what an animated preview's encoder holds on top of the
// texture: its encoded frames (at most 2 bytes per texel and frame; GIF's
// codes and WebP's lossless frames stay below that for these pictures) and
// each running thread's frame as RGBA with its palette mapping (8 per
// texel).
std::uint64_t PreviewBytes(int width, int height, int frames, int threads);

// The stages of a whole run, from the synthesis to the export.
struct RunStages {
  bool Filter = false;    // a filter is applied (counted as the FFT method, the larger)
  bool Caustics = false;  // the caustics shading
  bool Motion = false;    // the export's motion vectors
  bool Floats = false;    // OpenEXR's float vectors
  bool Fit = false;       // fitted motion vectors (FitBytes)
  bool Preview = false;   // an animated preview (WebP or GIF)
};
// The most a whole run holds at once, known before its first step: the
// texture, and on top of it the largest need of one of its stages (they
// come one after the other, each freeing its scratch): the filter, the
// caustics, the motion vectors, the preview. largest (may be
// null) receives the use to name: the texture's, or the stage's.
std::uint64_t RunPeakBytes(const WaterParameters& parameters, const RunStages& stages, int threads,
                           MemoryUse* largest);

}  // namespace memory_budget
}  // namespace vundral
