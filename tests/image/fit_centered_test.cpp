#include <climits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "io/image_io.h"

namespace vundral {
namespace {

}  // namespace

void PrintTo(const PixelRect& r, std::ostream* out) {
  *out << "(" << r.X << ", " << r.Y << ") " << r.Width << " x " << r.Height;
}

namespace {

struct FitCase {
  int panelWidth, panelHeight, pixmapWidth, pixmapHeight;
  PixelRect expected;
};

std::ostream& operator<<(std::ostream& out, const FitCase& c) {
  return out << c.pixmapWidth << "x" << c.pixmapHeight << " in " << c.panelWidth << "x" << c.panelHeight;
}

class FitCenteredTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitCenteredTest, ScalesUniformlyAndCentres) {
  const FitCase& c = GetParam();
  EXPECT_EQ(FitCentered(c.panelWidth, c.panelHeight, c.pixmapWidth, c.pixmapHeight), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, FitCenteredTest,
    ::testing::Values(
        FitCase{60, 60, 120, 60, {0, 15, 60, 30}},       // wide: width sets the scale
        FitCase{60, 60, 30, 90, {20, 0, 20, 60}},        // tall: height sets the scale
        FitCase{100, 50, 64, 64, {25, 0, 50, 50}},       // square in a wide panel
        FitCase{64, 64, 64, 64, {0, 0, 64, 64}},         // same size
        FitCase{80, 60, 1, 1, {10, 0, 60, 60}},          // one pixel scaled up
        FitCase{101, 50, 2, 1, {0, 0, 100, 50}},         // odd leftover pixel: offset rounds down
        FitCase{100, 100, 3, 2, {0, 16, 100, 67}},       // 66.67 rounds to 67; of 33 left, 16 go above
        FitCase{200, 100, 100000, 1, {0, 49, 200, 1}},   // a sliver stays at least one pixel high
        FitCase{200, 100, INT_MAX, INT_MAX, {50, 0, 100, 100}},  // huge picture
        FitCase{0, 100, 10, 10, {0, 0, 0, 0}},           // no panel
        FitCase{100, 100, 0, 10, {0, 0, 0, 0}}));        // no picture

}  // namespace
}  // namespace vundral
