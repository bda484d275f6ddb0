/*
 * Checks the loader's entry points. It covers which byte strings count as no known picture, the
 * inclusive limit of picture::CheckSize and its messages, and detection of the format by content
 * when loading files. It also checks that file errors carry the path and the system's reason.
 * Files are written into a TempDir and read back through LoadImage.
 */
#include <png.h>

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/cli/error_text.h"
#include "picture_test_support.h"
#include "io/picture_decoders.h"
#include "test_encoders.h"

namespace vundral {
namespace {

using test::Bytes;
using ::testing::HasSubstr;

TEST(LoadImageFromMemory, RefusesWhatIsNoKnownPicture) {
  test::ExpectRefused(Bytes{}, "empty file");
  test::ExpectRefused(Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, "not a BMP, PNG or JPEG picture");
  // A lone 'B', a bare JPEG start marker and a PNG signature one byte short are too short to
  // recognise, so they read as unknown, not as truncated.
  test::ExpectRefused(Bytes{'B'}, "not a BMP, PNG or JPEG picture");
  test::ExpectRefused(Bytes{0xFF, 0xD8}, "not a BMP, PNG or JPEG picture");
  test::ExpectRefused(Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}, "not a BMP, PNG or JPEG picture");
  EXPECT_FALSE(LoadImageFromMemory(nullptr, 0));
}

// Exactly kMaxPicturePixels is allowed, one row or column more is not.
TEST(PictureSize, LimitIsInclusive) {
  // 16384 x 16384 = 2^28 and 2^28 x 1 both sit exactly at the limit, so the limit counts pixels,
  // not the length of either side.
  EXPECT_TRUE(picture::CheckSize(16384, 16384));
  EXPECT_TRUE(picture::CheckSize(std::int64_t(1) << 28, 1));
  EXPECT_TRUE(picture::CheckSize(1, 1));
  EXPECT_EQ(EnglishText(picture::CheckSize(16385, 16384)), "picture too large: 16385 x 16384");
  EXPECT_EQ(EnglishText(picture::CheckSize(1, (std::int64_t(1) << 28) + 1)), "picture too large: 1 x 268435457");
  // The product of these sides does not fit a signed 64-bit integer, and it must still read as too
  // large.
  EXPECT_EQ(EnglishText(picture::CheckSize(0xFFFFFFFFll, 0xFFFFFFFFll)),
            "picture too large: 4294967295 x 4294967295");
  EXPECT_EQ(EnglishText(picture::CheckSize(-1, 5)), "invalid picture size: -1 x 5");
}

// The content decides, not the name: a PNG called .jpg and a BMP called
// .png both load.
TEST(LoadImage, RecognisesTheFormatByContent) {
  test::TempDir dir;
  test::PngFixture png{2, 1, PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3, 4, 5, 6}, {}, {}, {}, 0};
  test::WriteFileBytes(dir.File("photo.jpg"), test::EncodePng(png));
  const Bytes bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                     1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                     30, 20, 10, 0};
  // The BMP goes under a .png name with a space and a non-ASCII letter, which the path handling
  // must carry too.
  test::WriteFileBytes(dir.File("Wasser Übung.png"), bmp);

  auto fromPng = LoadImage(dir.File("photo.jpg"));
  ASSERT_TRUE(fromPng) << EnglishText(fromPng);
  EXPECT_EQ(test::Words(*fromPng.Value()), (std::vector<Argb>{MakeArgb(255, 1, 2, 3), MakeArgb(255, 4, 5, 6)}));
  auto fromBmp = LoadImage(dir.File("Wasser Übung.png"));
  ASSERT_TRUE(fromBmp) << EnglishText(fromBmp);
  EXPECT_EQ(test::Words(*fromBmp.Value()), std::vector<Argb>{MakeArgb(255, 10, 20, 30)});
}

TEST(LoadImage, FileErrorsNameThePath) {
  test::TempDir dir;
  const std::string missing = dir.File("nicht da.png");
  auto loaded = LoadImage(missing);
  ASSERT_FALSE(loaded);
  EXPECT_THAT(EnglishText(loaded), HasSubstr(missing));
  // The message keeps the path and adds the system's error text.
  EXPECT_THAT(EnglishText(loaded), HasSubstr("No such file or directory"));

  auto folder = LoadImage(dir.Path().string());
  ASSERT_FALSE(folder);
  EXPECT_THAT(EnglishText(folder), HasSubstr("Is a directory"));

  test::WriteFileBytes(dir.File("empty.bmp"), {});
  auto empty = LoadImage(dir.File("empty.bmp"));
  ASSERT_FALSE(empty);
  // An empty file gives exactly the text that empty bytes give, without the path.
  EXPECT_EQ(EnglishText(empty), "empty file");
}

}  // namespace
}  // namespace vundral
