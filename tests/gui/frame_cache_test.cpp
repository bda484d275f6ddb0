#include "platform/qt/frame_cache.h"

#include <gtest/gtest.h>

#include <optional>

namespace vundral::gui {
namespace {

Argb Converted(const ConvertedFrame& frame, int x, int y) { return frame.Pixels.pixel(x, y); }

TEST(ConvertFrame, AlphaBelow128IsDroppedAndTheRestBecomesOpaqueWithItsColour) {
  TPixmap pixmap(4, 1);
  pixmap.WritePixel(0, 0, MakeArgb(0, 10, 20, 30));
  pixmap.WritePixel(1, 0, MakeArgb(127, 10, 20, 30));
  pixmap.WritePixel(2, 0, MakeArgb(128, 10, 20, 30));
  pixmap.WritePixel(3, 0, MakeArgb(255, 200, 100, 50));
  const ConvertedFrame frame = ConvertFrame(pixmap);
  EXPECT_FALSE(frame.Opaque);
  EXPECT_EQ(AlphaOf(Converted(frame, 0, 0)), 0u);
  EXPECT_EQ(AlphaOf(Converted(frame, 1, 0)), 0u);
  EXPECT_EQ(Converted(frame, 2, 0), MakeArgb(255, 10, 20, 30));  // not premultiplied by 128/255
  EXPECT_EQ(Converted(frame, 3, 0), MakeArgb(255, 200, 100, 50));
}

TEST(ConvertFrame, AFrameWithoutTransparentTexelsIsOpaque) {
  TPixmap pixmap(2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) pixmap.WritePixel(x, y, MakeArgb(128, 1, 2, 3));
  EXPECT_TRUE(ConvertFrame(pixmap).Opaque);
}

class FrameCacheTest : public ::testing::Test {
 protected:
  FrameCacheTest() : image(2, 2, 2) {
    for (int f = 0; f < 2; ++f) {
      TPixmap& pixmap = image.LockFrame(f);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) pixmap.WritePixel(x, y, MakeArgb(255, 10 * f, 0, 0));
    }
  }
  TImage image;
  FrameCache cache;
};

TEST_F(FrameCacheTest, AnUnchangedFrameIsNotConvertedAgain) {
  const uchar* first = cache.Get(image, 0).Pixels.constBits();
  cache.Get(image, 1);
  EXPECT_EQ(cache.Get(image, 0).Pixels.constBits(), first);
  EXPECT_EQ(cache.Entries(), 2u);
}

TEST_F(FrameCacheTest, ALockedFrameIsConvertedAgain) {
  EXPECT_EQ(Converted(cache.Get(image, 1), 0, 0), MakeArgb(255, 10, 0, 0));
  image.LockFrame(1).WritePixel(0, 0, MakeArgb(255, 0, 99, 0));
  EXPECT_EQ(Converted(cache.Get(image, 1), 0, 0), MakeArgb(255, 0, 99, 0));
}

// What a new shading pass looks like to the cache: the old image is freed
// and a new one of the same size is made, here at the very same address,
// locked as often as the old one was, and drawn anew. Only one pixel
// differs, one that a sample of every fourth pixel would miss.
TEST(FrameCache, ANewImageAtAFreedImagesAddressIsConvertedAgain) {
  auto draw = [](std::optional<TImage>& slot, Argb odd) {
    slot.emplace(16, 16, 1);
    TPixmap& pixmap = slot->LockFrame(0);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) pixmap.WritePixel(x, y, MakeArgb(255, 10, 20, 30));
    pixmap.WritePixel(1, 0, odd);
    slot->UnlockFrame(0);
  };
  FrameCache cache;
  std::optional<TImage> slot;
  draw(slot, MakeArgb(255, 10, 20, 30));
  const TImage* first = &*slot;
  EXPECT_EQ(Converted(cache.Get(*slot, 0), 1, 0), MakeArgb(255, 10, 20, 30));
  slot.reset();
  draw(slot, MakeArgb(255, 200, 0, 0));
  ASSERT_EQ(&*slot, first);
  EXPECT_EQ(Converted(cache.Get(*slot, 0), 1, 0), MakeArgb(255, 200, 0, 0));
  EXPECT_EQ(cache.Entries(), 1u) << "the stale entry is replaced, not kept";
}

TEST_F(FrameCacheTest, OldestFramesAreDroppedBeyondTheBudget) {
  FrameCache small(2 * 2 * 4);  // room for one 2 x 2 frame
  small.Get(image, 0);
  small.Get(image, 1);
  EXPECT_EQ(small.Entries(), 1u);
  EXPECT_EQ(Converted(small.Get(image, 0), 0, 0), MakeArgb(255, 0, 0, 0));
}

}  // namespace
}  // namespace vundral::gui
