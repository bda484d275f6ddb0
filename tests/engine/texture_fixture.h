// Small textures with chosen raw heights, for filter and shading tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/cli/error_text.h"
#include "engine/pipeline.h"
#include "engine/random_source.h"
#include "engine/water_texture.h"

namespace vundral::testing {

// A texture of the given size whose frames' raw heights are replaced by the
// given fields (one per frame, rows of width values).
inline std::unique_ptr<TWaterTexture> TextureWithHeights(int width, int height,
                                                         const std::vector<std::vector<double>>& frames) {
  RandomSource random;
  auto created =
      TWaterTexture::Create({width, height, int(frames.size()), 1, 1, 1, 0.0, 0.0, 0, 0}, random, ExecutionContext{});
  EXPECT_TRUE(created.Ok()) << EnglishText(created);
  auto t = std::move(created).Value();
  for (std::size_t i = 0; i < frames.size(); ++i) *t->Frame[i].RawData = frames[i];
  return t;
}

inline std::unique_ptr<TWaterTexture> DefaultTexture() {
  RandomSource random;
  auto created = TWaterTexture::Create(WaterParameters{}, random, ExecutionContext{});
  EXPECT_TRUE(created.Ok()) << EnglishText(created);
  auto t = std::move(created).Value();
  EXPECT_TRUE(t->RenderHeightmap(ExecutionContext{}));
  return t;
}

// A small filtered texture with every field kept; width and height differ
// so that a swapped index shows.
inline std::unique_ptr<TWaterTexture> SmallFilteredTexture(int frames) {
  RandomSource random;
  auto created = TWaterTexture::Create({6, 4, frames, 9, 2, 9, 0.5, 1.5, 0, 360}, random, ExecutionContext{});
  EXPECT_TRUE(created.Ok()) << EnglishText(created);
  auto t = std::move(created).Value();
  EXPECT_TRUE(t->RenderHeightmap(ExecutionContext{}));
  EXPECT_TRUE(t->BlurGauss(1, ExecutionContext{}));
  EXPECT_TRUE(t->RenderDeviationmap(ExecutionContext{}));
  return t;
}

// A 129 x 129 picture whose every pixel differs from its neighbours, so that
// any change of a displaced look-up shows. An odd size puts a flat spot's
// look-up (0.5 x 128) exactly on a truncation step, where noise of either
// sign shows.
inline TImage ReferencePicture() {
  TImage picture(129, 129, 1);
  TPixmap& p = picture.LockFrame(0);
  for (int y = 0; y < 129; ++y)
    for (int x = 0; x < 129; ++x) p.WritePixel(x, y, MakeArgb(255, unsigned(x), unsigned(y), unsigned(x ^ y)));
  picture.UnlockFrame(0);
  return picture;
}

// One drawing of every shading with its default values, the normal map in
// the DirectX convention (which flips both components).
inline std::vector<DrawSettings> EveryShading() {
  std::vector<DrawSettings> draws;
  for (DrawMode mode : {DrawMode::kHeightmap, DrawMode::kNormalMap, DrawMode::kTexture, DrawMode::kReference,
                        DrawMode::kCaustics}) {
    DrawSettings d;
    d.Mode = mode;
    draws.push_back(d);
  }
  draws[1].Normals = NormalConvention::kDirectX;
  return draws;
}

// Channels (four per pixel, all frames) in which two images differ.
inline std::int64_t DifferingChannels(const TImage& a, const TImage& b) {
  std::int64_t differing = 0;
  for (int f = 0; f < a.Frames(); ++f)
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) {
        const Argb p = a.Frame(f).ReadPixel(x, y), q = b.Frame(f).ReadPixel(x, y);
        for (int shift = 0; shift < 32; shift += 8) differing += ((p >> shift) & 0xFF) != ((q >> shift) & 0xFF);
      }
  return differing;
}

inline double At(const HeightField& f, int width, int x, int y) {
  return f[std::size_t(x) + std::size_t(y) * std::size_t(width)];
}

}  // namespace vundral::testing
