// Frame generations: what the preview's cache of converted frames is keyed on.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "core/pixmap.h"

namespace vundral {
namespace {

TEST(FrameGeneration, EveryFrameOfEveryImageAndEveryLockAndUnlockGetsANewOne) {
  std::set<std::uint64_t> seen;
  // fresh is true only the first time a generation is seen, so one set spans every image and every
  // step of the test.
  auto fresh = [&seen](std::uint64_t g) { return seen.insert(g).second; };
  TImage a(2, 2, 3);
  for (int f = 0; f < 3; ++f) EXPECT_TRUE(fresh(a.FrameGeneration(f))) << "frame " << f;
  {
    TImage b(2, 2, 3);
    for (int f = 0; f < 3; ++f) EXPECT_TRUE(fresh(b.FrameGeneration(f))) << "frame " << f;
  }
  // c may reuse b's storage, so a generation must not come from an address or be handed out again
  // once an image is gone.
  TImage c(2, 2, 3);  // perhaps where b was
  for (int f = 0; f < 3; ++f) EXPECT_TRUE(fresh(c.FrameGeneration(f))) << "frame " << f;

  const std::uint64_t untouched = a.FrameGeneration(0);
  a.LockFrame(1);
  EXPECT_TRUE(fresh(a.FrameGeneration(1)));
  a.UnlockFrame(1);
  EXPECT_TRUE(fresh(a.FrameGeneration(1)));
  // Locking and unlocking frame 1 must leave frame 0's generation as it was.
  EXPECT_EQ(a.FrameGeneration(0), untouched);
}

// Frames shaded in parallel lock their frames from several threads at once.
TEST(FrameGeneration, ThreadsLockingTheirOwnFramesGetDistinctGenerations) {
  constexpr int kThreads = 4, kLocks = 500;
  TImage image(1, 1, kThreads);
  std::vector<std::vector<std::uint64_t>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLocks; ++i) {
        image.LockFrame(t).WritePixel(0, 0, MakeArgb(255, unsigned(i), 0, 0));
        image.UnlockFrame(t);
        got[std::size_t(t)].push_back(image.FrameGeneration(t));
      }
    });
  for (std::thread& t : threads) t.join();
  std::set<std::uint64_t> all;
  for (const auto& g : got) {
    // Each thread sees its own generations in order; together with the count below, no two of the
    // 2000 recorded generations are equal.
    EXPECT_TRUE(std::is_sorted(g.begin(), g.end()));
    all.insert(g.begin(), g.end());
  }
  EXPECT_EQ(all.size(), std::size_t(kThreads * kLocks));
}

}  // namespace
}  // namespace vundral
