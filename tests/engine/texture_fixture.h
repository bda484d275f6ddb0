// Small textures with chosen raw heights, for filter and shading tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/cli/error_text.h"
#include "engine/random_source.h"
#include "engine/water_texture.h"

namespace vundral::testing {

// A texture of the given size whose frames' raw heights are replaced by the
// given fields (one per frame, rows of width values).
inline std::unique_ptr<TWaterTexture> TextureWithHeights(int width, int height,
                                                         const std::vector<std::vector<double>>& frames) {
  RandomSource random;
  auto created = TWaterTexture::Create({width, height, int(frames.size()), 1, 1, 1, 0.0, 0.0, 0, 0}, random);
  EXPECT_TRUE(created.Ok()) << EnglishText(created);
  auto t = std::move(created).Value();
  for (std::size_t i = 0; i < frames.size(); ++i) *t->Frame[i].RawData = frames[i];
  return t;
}

inline std::unique_ptr<TWaterTexture> DefaultTexture() {
  RandomSource random;
  auto created = TWaterTexture::Create(WaterParameters{}, random);
  EXPECT_TRUE(created.Ok()) << EnglishText(created);
  auto t = std::move(created).Value();
  EXPECT_TRUE(t->RenderHeightmap());
  return t;
}

inline double At(const HeightField& f, int width, int x, int y) {
  return f[std::size_t(x) + std::size_t(y) * std::size_t(width)];
}

}  // namespace vundral::testing
