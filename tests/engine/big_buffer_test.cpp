// The big buffers: every block reads as zero when it is handed out, also
// where an earlier block of a shared chunk was written and freed, and no two
// live blocks overlap, whatever the sizes and the order of freeing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "core/big_buffer.h"

namespace vundral {
namespace {

bool AllZero(const void* block, std::size_t bytes) {
  const auto* p = static_cast<const std::uint8_t*>(block);
  return std::all_of(p, p + bytes, [](std::uint8_t b) { return b == 0; });
}

TEST(BigBuffer, BlocksReadZeroAndNeverOverlapWhateverTheOrderOfFreeing) {
  using big_buffer::kMappedBytes;
  using big_buffer::kSharedBytes;
  using big_buffer::kSharedLimit;
  // Sizes on every side of the limits between the heap, the shared chunks and
  // blocks mapped on their own.
  const std::size_t sizes[] = {1,           kSharedBytes - 1, kSharedBytes,     kSharedBytes + 1,
                               128 << 10,   300000,           kSharedLimit - 1, kSharedLimit,
                               kSharedLimit + 1, kMappedBytes - 1, kMappedBytes, kMappedBytes + 4096};
  std::mt19937 random(7);
  std::vector<std::pair<std::uint8_t*, std::size_t>> live;
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 40; ++i) {
      const std::size_t bytes = sizes[random() % std::size(sizes)];
      auto* block = static_cast<std::uint8_t*>(big_buffer::Allocate(bytes));
      ASSERT_TRUE(AllZero(block, bytes)) << bytes << " bytes, round " << round;
      std::memset(block, 0xA5, bytes);  // dirty for whoever gets this memory next
      live.emplace_back(block, bytes);
    }
    std::sort(live.begin(), live.end());
    for (std::size_t k = 1; k < live.size(); ++k)
      ASSERT_LE(live[k - 1].first + live[k - 1].second, live[k].first) << "blocks overlap";
    // Free about two thirds in a random order; the rest stay into the next round.
    std::shuffle(live.begin(), live.end(), random);
    const std::size_t keep = live.size() / 3;
    for (std::size_t k = keep; k < live.size(); ++k) big_buffer::Free(live[k].first, live[k].second);
    live.resize(keep);
  }
  for (const auto& [block, bytes] : live) big_buffer::Free(block, bytes);
}

TEST(BigBuffer, VectorsGrowShrinkAndCopyLikeStdVector) {
  BigArray<double> a(20000);  // a shared block
  EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](double v) { return v == 0.0; }));
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = double(i);
  BigArray<double> b = a;
  b.resize(400000);  // now mapped on its own
  EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
  EXPECT_EQ(b.back(), 0.0);
  const std::vector<double> plain = a;
  EXPECT_EQ(a, plain);
}

}  // namespace
}  // namespace vundral
