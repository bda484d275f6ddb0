/*
 * Notes a frame's in-doubt pixels and texels, possibly across several bands merged by Take, then
 * MakeDeferred fetches the exact heights of every frame's texels. It first tries
 * OceanExactAcrossFrames and otherwise asks each certificate's ExactOn, one frame at a time.
 * Settle must run before SetHeights so heights_ lines up index for index with the sorted, unique
 * texels_, which is what lets At find a height by the texel's position.
 */
#include "engine/deferred_heights.h"

#include <algorithm>
#include <cassert>
#include <iterator>

#include "engine/ocean_certificate.h"
#include "engine/parallel.h"

namespace vundral {

// Appends without sorting or dropping repeats, which Settle does once all bands are in; other is
// emptied so nothing it noted is counted twice.
void DeferredHeights::Take(DeferredHeights&& other) {
  pixels_.insert(pixels_.end(), other.pixels_.begin(), other.pixels_.end());
  texels_.insert(texels_.end(), other.texels_.begin(), other.texels_.end());
  other.pixels_.clear();
  other.texels_.clear();
}

double DeferredHeights::At(std::size_t t) const {
  // lower_bound needs texels_ sorted, so this is only valid after Settle; the position found is
  // also the index into heights_.
  const auto it = std::lower_bound(texels_.begin(), texels_.end(), t);
  // Every texel a remade pixel reads was noted when it was found in doubt.
  assert(it != texels_.end() && *it == t);
  return heights_[std::size_t(std::distance(texels_.begin(), it))];
}

void DeferredHeights::Settle() {
  std::sort(texels_.begin(), texels_.end());
  texels_.erase(std::unique(texels_.begin(), texels_.end()), texels_.end());
}

void MakeDeferred(const std::vector<const HeightCertificate*>& certificates, std::vector<DeferredHeights>& frames,
                  const ExecutionContext& context) {
  std::vector<std::vector<std::size_t>> texels(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    frames[i].Settle();
    texels[i] = frames[i].Texels();
  }
  std::vector<std::vector<double>> exact;
  if (!OceanExactAcrossFrames(certificates, texels, exact, context)) {
    // When the joint ocean pass does not apply, exact is rebuilt with one vector per frame, left
    // empty for frames that noted nothing.
    exact.assign(frames.size(), {});
    for (std::size_t i = 0; i < frames.size(); ++i) {
      if (texels[i].empty()) continue;
      ThrowIfCancelled(context);
      exact[i].resize(texels[i].size());
      certificates[i]->ExactOn(texels[i].data(), texels[i].size(), exact[i].data(), context);
    }
  }
  // Every frame becomes made here, even one with no texels.
  for (std::size_t i = 0; i < frames.size(); ++i) frames[i].SetHeights(std::move(exact[i]));
}

}  // namespace vundral
