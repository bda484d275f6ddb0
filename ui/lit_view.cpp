/*
 * Lights frames of a normal map on demand into one cached image, relighting a frame only when its
 * generation, the light version or the convention differs from those it was made with.
 */
#include "ui/lit_view.h"

namespace vundral::ui {

const TImage& LitFrames::Frame(const TImage& normals, int frame, NormalConvention convention,
                               const LitLight& light, int lightVersion) {
  // A different source or size drops every lit frame; the reset record's light version of -1
  // differs from any nonnegative one.
  if (!lit_ || source_ != &normals || lit_->Width() != normals.Width() || lit_->Height() != normals.Height() ||
      lit_->Frames() != normals.Frames()) {
    lit_ = std::make_unique<TImage>(normals.Width(), normals.Height(), normals.Frames());
    source_ = &normals;
    made_.assign(std::size_t(normals.Frames()), Made{});
  }
  Made& made = made_[std::size_t(frame)];
  const std::uint64_t generation = normals.FrameGeneration(frame);
  if (made.Generation != generation || made.LightVersion != lightVersion || made.Convention != convention) {
    TPixmap& target = lit_->LockFrame(frame);
    LightFrame(normals.Frame(frame), convention, light, target);
    lit_->UnlockFrame(frame);
    made = Made{generation, lightVersion, convention};
  }
  return *lit_;
}

}  // namespace vundral::ui
