/*
 * Encodes gradient and CMYK test pictures as JPEG in memory, loads them back through the picture
 * loader and checks each pixel within a small tolerance. It then damages encoded files to check
 * that truncation, an oversized header and a bad marker are refused. Gradient builds the
 * interleaved samples and ExpectCloseTo compares them with frame 0 of the decoded image. The
 * shared helpers Load, Words and ExpectRefused do the loading and check the refusal text.
 */
#include <algorithm>
#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/cli/error_text.h"
#include "picture_test_support.h"
#include "test_encoders.h"

namespace vundral {
namespace {

using test::Bytes;
using test::JpegKind;
using test::JpegFixture;

// Smooth gradients survive quality 100 without subsampling within a few levels.
constexpr int kTolerance = 3;

JpegFixture Gradient(int width, int height, JpegKind kind, bool progressive) {
  JpegFixture fixture{width, height, kind, progressive, {}};
  // Samples per pixel: one for grey, three for RGB and four for any CMYK kind.
  const int components = kind == JpegKind::kGrey ? 1 : kind == JpegKind::kRgb ? 3 : 4;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < components; ++c) {
        // An offset of 30 per channel keeps the channels apart, e.g. x = 2, y = 1, c = 1 gives 10
        // + 6 + 2 + 30 = 48. The cap at 255 only matters for bigger pictures such as the 64 x 48
        // one below.
        fixture.samples.push_back(std::uint8_t(std::min(255, 10 + x * 3 + y * 2 + c * 30)));
      }
    }
  }
  return fixture;
}

// Every pixel within the tolerance of the source and opaque; grey as R = G = B.
void ExpectCloseTo(const JpegFixture& fixture, const TImage& image) {
  ASSERT_EQ(image.Width(), fixture.width);
  ASSERT_EQ(image.Height(), fixture.height);
  // Only grey and RGB fixtures come here; for grey, all three channels are compared with the one
  // stored sample, which is why the index below stays on offset 0.
  const int components = fixture.kind == JpegKind::kGrey ? 1 : 3;
  int worst = 0;
  for (int y = 0; y < fixture.height; ++y) {
    for (int x = 0; x < fixture.width; ++x) {
      const Argb word = image.Frame(0).ReadPixel(x, y);
      ASSERT_EQ(AlphaOf(word), 255u);
      const unsigned got[3] = {RedOf(word), GreenOf(word), BlueOf(word)};
      for (int c = 0; c < 3; ++c) {
        const int source = fixture.samples[std::size_t(y * fixture.width + x) * components + (components == 1 ? 0 : c)];
        worst = std::max(worst, std::abs(int(got[c]) - source));
      }
      if (components == 1) {
        ASSERT_EQ(RedOf(word), GreenOf(word));
        ASSERT_EQ(RedOf(word), BlueOf(word));
      }
    }
  }
  // One check on the largest deviation over all pixels and channels, so a failure reports the
  // overall error.
  EXPECT_LE(worst, kTolerance);
}

struct JpegCase {
  const char* name;
  JpegFixture fixture;
};
void PrintTo(const JpegCase& c, std::ostream* out) { *out << c.name; }

class JpegLoadTest : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegLoadTest, DecodesCloseToTheSource) {
  const JpegFixture& fixture = GetParam().fixture;
  auto loaded = test::Load(test::EncodeJpeg(fixture));
  ASSERT_TRUE(loaded) << EnglishText(loaded);
  ExpectCloseTo(fixture, *loaded.Value());
}

// The name generator turns each case's name into the test name, e.g.
// Kinds/JpegLoadTest.DecodesCloseToTheSource/Colour.
INSTANTIATE_TEST_SUITE_P(
    Kinds, JpegLoadTest,
    ::testing::Values(JpegCase{"Colour", Gradient(24, 16, JpegKind::kRgb, false)},
                      JpegCase{"Grey", Gradient(24, 16, JpegKind::kGrey, false)},
                      JpegCase{"ProgressiveColour", Gradient(24, 16, JpegKind::kRgb, true)},
                      JpegCase{"ProgressiveGrey", Gradient(16, 24, JpegKind::kGrey, true)},
                      JpegCase{"OddSize", Gradient(13, 7, JpegKind::kRgb, false)}),
    [](const auto& info) { return std::string(info.param.name); });

// Adobe CMYK stores inverted inks: stored (255, 0, 255, 255) is no cyan, full
// magenta, no yellow, no black.
TEST(JpegLoad, AdobeCmykBecomesRgb) {
  JpegFixture fixture{16, 8, JpegKind::kCmykAdobe, false, {}};
  for (int i = 0; i < 16 * 8; ++i) {
    // Every one of the 128 pixels stores the same four inverted inks.
    for (std::uint8_t v : {255, 0, 255, 255}) fixture.samples.push_back(v);
  }
  auto loaded = test::Load(test::EncodeJpeg(fixture));
  ASSERT_TRUE(loaded) << EnglishText(loaded);
  // Words reads frame 0 row by row, so every pixel must come out as opaque magenta.
  for (Argb word : test::Words(*loaded.Value())) {
    ASSERT_EQ(AlphaOf(word), 255u);
    EXPECT_NEAR(int(RedOf(word)), 255, kTolerance);
    EXPECT_NEAR(int(GreenOf(word)), 0, kTolerance);
    EXPECT_NEAR(int(BlueOf(word)), 255, kTolerance);
  }
}

// libjpeg would pad a cut-off file with grey and only warn.
TEST(JpegLoad, RefusesTruncatedFiles) {
  // Baseline and progressive files are cut inside the headers (3, 20 and 200 bytes) and inside the
  // data; every cut must fail, whatever the reason.
  for (bool progressive : {false, true}) {
    const Bytes full = test::EncodeJpeg(Gradient(64, 48, JpegKind::kRgb, progressive));
    for (std::size_t length : {std::size_t(3), std::size_t(20), std::size_t(200), full.size() / 2,
                               full.size() - 40}) {
      SCOPED_TRACE(std::to_string(length) + (progressive ? " progressive" : " baseline"));
      auto loaded = test::Load(Bytes(full.begin(), full.begin() + std::ptrdiff_t(length)));
      EXPECT_FALSE(loaded);
    }
    // Cut inside the entropy-coded data: the reason is the truncation.
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    // The cut 40 bytes before the end must report the truncation itself.
    test::ExpectRefused(Bytes(full.begin(), full.begin() + std::ptrdiff_t(full.size() - 40)), "truncated file");
  }
}

// Width and height sit in the start-of-frame segment: FF C0 (or C2), length,
// precision, height, width.
TEST(JpegLoad, RefusesHugeHeaderBeforeDecoding) {
  Bytes bytes = test::EncodeJpeg(Gradient(8, 8, JpegKind::kGrey, false));
  // The scan starts after the FF D8 start-of-image marker and looks only for FF C0, which this
  // baseline fixture has; bytes.at throws if no such marker is found.
  std::size_t sof = 2;
  while (!(bytes.at(sof) == 0xFF && bytes.at(sof + 1) == 0xC0)) ++sof;
  // 40000 = 0x9C40; libjpeg itself refuses sides above 65500.
  bytes[sof + 5] = 0x9C;
  bytes[sof + 6] = 0x40;
  bytes[sof + 7] = 0x9C;
  bytes[sof + 8] = 0x40;
  // The size is refused from the header alone, with both sides in the message.
  test::ExpectRefused(bytes, "picture too large: 40000 x 40000");
}

TEST(JpegLoad, RefusesGarbageAfterTheMarker) {
  // A start-of-image marker, then FF 00, which begins no segment; only failure is required, not a
  // particular reason.
  Bytes bytes = {0xFF, 0xD8, 0xFF, 0x00, 0x12, 0x34, 0x56, 0x78};
  EXPECT_FALSE(test::Load(bytes));
}

}  // namespace
}  // namespace vundral
