// The desktop program's lit view: lit frames of the normal map (the rule
// is engine/lit_view.h's), made when they are shown and kept until the light
// or the frame changes. It is a view only; nothing here changes what is drawn
// or saved.
#pragma once

#include <memory>
#include <vector>

#include "core/pixmap.h"
#include "engine/lit_view.h"
#include "engine/water_texture.h"

namespace vundral::ui {

using vundral::DecodeNormal;
using vundral::LightFrame;
using vundral::LightNormal;
using vundral::LitLight;

// Lit frames made when they are shown, kept until the light or the normal
// map's frame changes.
class LitFrames {
 public:
  // The image holding the lit frame of normals (computed now if need be).
  // lightVersion tells a changed light: a different number relights.
  const TImage& Frame(const TImage& normals, int frame, NormalConvention convention, const LitLight& light,
                      int lightVersion);

 private:
  std::unique_ptr<TImage> lit_;
  const TImage* source_ = nullptr;
  struct Made {
    std::uint64_t Generation = 0;
    int LightVersion = -1;
    NormalConvention Convention = NormalConvention::kClassic;
  };
  std::vector<Made> made_;
};

}  // namespace vundral::ui
