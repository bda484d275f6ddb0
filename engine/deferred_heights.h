// The exact heights that a pass's frames need, asked for once the frames'
// loop is done (docs/ocean.md, "The certificate").
//
// A request from inside a frame's task runs on that task's thread alone
// (nested parallel loops run serially), and the ocean's direct sums cost
// most per request (every mode's draw made again), not per texel. So where
// the certificate's source says it is such a source (Batched), a pass first
// shades every frame and only notes what is in doubt: the pixels, and the
// texels whose exact heights they read. Then, from outside the loop, every
// frame's texels are summed at once on all of the job's threads, and the
// noted pixels are made again from those heights by the same per-pixel
// code. The disc's sums after a filter are cheap per request and stay where
// they are asked.
#pragma once

#include <cstddef>
#include <vector>

#include "core/execution_context.h"
#include "engine/height_certificate.h"

namespace vundral {

// One frame's part of a deferred request. While noting (Made() false) a
// pass adds pixels and texels; MakeDeferred then makes the texels' heights,
// and the pass remakes the pixels with At().
class DeferredHeights {
 public:
  bool Made() const { return made_; }
  // A pixel (texel index, or for the caustics the frame itself) in doubt,
  // and a texel whose exact height it reads; the same texel may be noted
  // many times.
  void NotePixel(std::size_t i) { pixels_.push_back(i); }
  void NoteTexel(std::size_t t) { texels_.push_back(t); }
  const std::vector<std::size_t>& Pixels() const { return pixels_; }
  bool Empty() const { return pixels_.empty() && texels_.empty(); }
  // Takes the pixels and texels of another part of the same frame (a band
  // of rows noted on its own).
  void Take(DeferredHeights&& other);
  // The exact height of a noted texel, once made (every texel a remade
  // pixel reads was noted when the pixel was found in doubt: the same
  // heights give the same doubt).
  double At(std::size_t t) const;

  // Sorts the texels and drops repeats (before they are asked for).
  void Settle();
  std::vector<std::size_t>& Texels() { return texels_; }
  void SetHeights(std::vector<double> heights) {
    heights_ = std::move(heights);
    made_ = true;
  }

 private:
  std::vector<std::size_t> pixels_;
  std::vector<std::size_t> texels_;  // sorted and unique once made
  std::vector<double> heights_;
  bool made_ = false;
};

// Whether a pass should defer the requests of a frame with this
// certificate (none: nothing is in doubt).
inline bool Defers(const HeightCertificate* c) { return c != nullptr && c->Source().Batched(); }

// Makes every frame's noted texels' exact heights (frames[i] with
// certificates[i]), from outside any parallel loop: the ocean's raw heights
// of all frames in one pass over the modes, any other source a frame at a
// time on the context's threads. Throws std::bad_alloc and JobCancelled.
void MakeDeferred(const std::vector<const HeightCertificate*>& certificates, std::vector<DeferredHeights>& frames,
                  const ExecutionContext& context);

}  // namespace vundral
