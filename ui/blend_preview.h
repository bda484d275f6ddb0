// The preview's in-between images: frame k blended toward frame k + 1 by b
// as a game engine blends a flipbook (engine/blend.h), from the vectors as
// the motion file holds them. In the lit view the normal maps are blended
// and then lit, as an engine samples the normal map before it shades.
#pragma once

#include <memory>
#include <vector>

#include "core/pixmap.h"
#include "engine/blend.h"
#include "engine/motion_vectors.h"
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

// One pixmap of source's frames k and k + 1 blended by b into out (of the
// same size): the Qt-free core of the preview's in-between images.
void BlendPixmaps(const TPixmap& f0, const TPixmap& f1, double b, BlendMode mode, const MotionField* v0,
                  const MotionField* v1, TPixmap& out, std::vector<double>& p0, std::vector<double>& p1,
                  std::vector<double>& blended);

}  // namespace vundral::ui
