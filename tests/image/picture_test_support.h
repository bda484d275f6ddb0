// Checks shared by the picture-loading tests.
#pragma once

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/cli/error_text.h"
#include "io/image_io.h"
#include "test_files.h"

namespace vundral::test {

inline Expected<std::unique_ptr<TImage>> Load(const Bytes& bytes) {
  return LoadImageFromMemory(bytes.data(), bytes.size());
}

// The picture's pixels as ARGB words, row-major.
inline std::vector<Argb> Words(const TImage& image) {
  std::vector<Argb> words;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) words.push_back(image.Frame(0).ReadPixel(x, y));
  }
  return words;
}

// Loads the bytes and compares size and pixels exactly.
inline void ExpectPicture(const Bytes& bytes, int width, int height, const std::vector<Argb>& expected) {
  auto loaded = Load(bytes);
  ASSERT_TRUE(loaded) << EnglishText(loaded);
  const TImage& image = *loaded.Value();
  EXPECT_EQ(image.Frames(), 1);
  ASSERT_EQ(image.Width(), width);
  ASSERT_EQ(image.Height(), height);
  EXPECT_EQ(Words(image), expected);
}

inline void ExpectRefused(const Bytes& bytes, const std::string& reason) {
  auto loaded = Load(bytes);
  ASSERT_FALSE(loaded) << "loaded " << loaded.Value()->Width() << " x " << loaded.Value()->Height();
  // The reason is ours or the decoder's; a decoder's own words are in the
  // detail line below the message.
  EXPECT_THAT(EnglishText(loaded) + "\n" + EnglishDetail(loaded.AsStatus()), ::testing::HasSubstr(reason));
}

}  // namespace vundral::test
