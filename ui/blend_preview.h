// The preview's in-between images: frame k blended toward frame k + 1 by b
// as a game engine blends a flipbook (engine/blend.h), from the vectors as
// the motion file holds them. In the lit view the normal maps are blended
// and then lit, as an engine samples the normal map before it shades.
#pragma once

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/execution_context.h"
#include "core/pixmap.h"
#include "engine/blend.h"
#include "engine/motion_vectors.h"
#include "engine/water_texture.h"
#include "ui/lit_view.h"

namespace vundral::ui {

class BlendPreview {
 public:
  // One frame: source's frame k blended toward frame k + 1 (the last toward
  // frame 0) by b in [0, 1), every channel by the formula, rounded to the
  // nearest byte. vectors (the decoded vectors of frames k and k + 1) are
  // read in the motion mode only.
  const TImage& Blend(const TImage& source, int k, double b, BlendMode mode, const MotionField* v0,
                      const MotionField* v1);
  // The same, then lit as the lit view lights a normal map.
  const TImage& BlendLit(const TImage& normals, int k, double b, BlendMode mode, const MotionField* v0,
                         const MotionField* v1, NormalConvention convention, const LitLight& light);

 private:
  std::unique_ptr<TImage> out_;
  std::unique_ptr<TImage> lit_;
  std::vector<double> p0_, p1_, blended_;
};

// The decoded motion vectors of the texture on screen, made on a thread of
// their own: at 512 x 512 x 32 the fitted vectors take seconds, and the
// preview goes on meanwhile (it cross-fades until they are ready). A
// texture or form asked for anew cancels the vectors being made.
class PreviewVectors {
 public:
  PreviewVectors() = default;
  ~PreviewVectors();
  PreviewVectors(const PreviewVectors&) = delete;
  PreviewVectors& operator=(const PreviewVectors&) = delete;

  // The vectors of every frame of texture's heights in form, as the motion
  // file holds them; empty while they are being made, and where there are
  // none (no texture, the heights gone). The first call for a texture or a
  // form starts them.
  const std::vector<MotionField>& For(const TWaterTexture* texture, const ExportSettings& form);
  // Blocks until the vectors asked for last are made (for the tests).
  void WaitIdle();

 private:
  void Stop();

  // Which heights and form the vectors are of: the first frame's heights,
  // watched (not held) so that a new array at the same place is not taken
  // for them.
  std::weak_ptr<const HeightField> of_;
  bool any_ = false;
  ExportSettings form_;
  std::vector<MotionField> ready_;
  CancelToken cancel_;
  std::thread thread_;
  std::mutex mutex_;
  // Handed over by the thread under mutex_.
  bool made_ = false;
  std::vector<MotionField> done_;
};

// One pixmap of source's frames k and k + 1 blended by b into out (of the
// same size): the Qt-free core of the preview's in-between images.
void BlendPixmaps(const TPixmap& f0, const TPixmap& f1, double b, BlendMode mode, const MotionField* v0,
                  const MotionField* v1, TPixmap& out, std::vector<double>& p0, std::vector<double>& p1,
                  std::vector<double>& blended);

}  // namespace vundral::ui
