#include "engine/height_certificate.h"

#include <algorithm>

#include "engine/parallel.h"

namespace vundral {
namespace {

struct Extremes {
  double Lowest = 0.0;
  double Highest = 0.0;
  double Steepest = 0.0;
};

// The lowest and highest height and the largest absolute slope component
// (toward the right and the lower neighbour, wrapping), as the ranges are
// taken from the heights. Plain loops over rows, which the compiler
// vectorises.
Extremes ExtremesOf(const HeightField& f, std::size_t w, std::size_t h) {
  Extremes e;
  if (f.empty()) return e;
  double lowest = f[0], highest = f[0], steepest = 0.0;
  for (std::size_t y = 0; y < h; ++y) {
    const double* row = f.data() + y * w;
    const double* below = f.data() + (y + 1 < h ? y + 1 : 0) * w;
    for (std::size_t x = 0; x < w; ++x) {
      lowest = row[x] < lowest ? row[x] : lowest;
      highest = row[x] > highest ? row[x] : highest;
      const double down = std::fabs(row[x] - below[x]);
      steepest = down > steepest ? down : steepest;
    }
    for (std::size_t x = 0; x + 1 < w; ++x) {
      const double across = std::fabs(row[x] - row[x + 1]);
      steepest = across > steepest ? across : steepest;
    }
    const double seam = std::fabs(row[w - 1] - row[0]);
    steepest = seam > steepest ? seam : steepest;
  }
  e.Lowest = lowest;
  e.Highest = highest;
  e.Steepest = steepest;
  return e;
}

// Whether a row holds a texel that SettleRanges must look at more closely:
// the same tests, without branches, so that most rows are passed over fast.
bool RowHasCandidates(const double* row, const double* below, std::size_t w, double lowUpTo, double highFrom,
                      double steepFrom) {
  bool any = false;
  for (std::size_t x = 0; x < w; ++x)
    any |= (row[x] <= lowUpTo) | (row[x] >= highFrom) | (std::fabs(row[x] - below[x]) >= steepFrom);
  for (std::size_t x = 0; x + 1 < w; ++x) any |= std::fabs(row[x] - row[x + 1]) >= steepFrom;
  return any || std::fabs(row[w - 1] - row[0]) >= steepFrom;
}

}  // namespace

void SettleRanges(std::vector<BoundedField>& fields, const std::vector<const HeightField*>& raw,
                  const DiscSums& sums, const ExecutionContext& context,
                  const std::vector<std::shared_ptr<const ExactHeightSource>>& sources) {
  const std::size_t w = std::size_t(sums.Width());
  const std::size_t h = std::size_t(sums.Height());
  const std::size_t texels = w * h;
  double bound = 0.0;
  for (const BoundedField& f : fields) bound = std::max(bound, f.Bound);
  if (bound == 0.0 || texels == 0) return;

  std::vector<Extremes> extremes(fields.size());
  ParallelFor(std::int64_t(fields.size()), [&](std::int64_t i) {
    extremes[std::size_t(i)] = ExtremesOf(fields[std::size_t(i)].Heights, w, h);
  }, context);
  Extremes all = extremes.front();
  for (const Extremes& e : extremes) {
    all.Lowest = std::min(all.Lowest, e.Lowest);
    all.Highest = std::max(all.Highest, e.Highest);
    all.Steepest = std::max(all.Steepest, e.Steepest);
  }
  // A height moves by at most the bound when it is summed directly, a slope
  // by at most the slope spread of two heights. A texel whose exact height
  // is the lowest has a stored one within the bound of it, and the stored
  // lowest lies within the bound of the exact lowest: it is within twice the
  // bound of the stored lowest. Others, exact or not, can then not undercut
  // it. Three times the bound (and four times the spread for slopes, whose
  // two heights may be settled separately) leaves room.
  const double u = certain::kUnitRoundoff;
  const double spread = 2.0 * bound * (1.0 + 4.0 * u) + 8.0 * u * std::fabs(all.Highest);
  const double lowUpTo = all.Lowest + 3.0 * bound;
  const double highFrom = all.Highest - 3.0 * bound;
  const double steepFrom = all.Steepest - 4.0 * spread;

  ParallelFor(std::int64_t(fields.size()), [&](std::int64_t index) {
    BoundedField& field = fields[std::size_t(index)];
    if (field.Bound == 0.0) return;
    HeightField& f = field.Heights;
    const HeightField& r = *raw[std::size_t(index)];
    std::vector<std::uint32_t> settle;
    // A stored 0 is exact already.
    auto add = [&](std::size_t i) {
      if (f[i] != 0.0) settle.push_back(std::uint32_t(i));
    };
    for (std::size_t y = 0; y < h; ++y) {
      const std::size_t row = y * w;
      const std::size_t below = (y + 1 < h ? y + 1 : 0) * w;
      if (!RowHasCandidates(f.data() + row, f.data() + below, w, lowUpTo, highFrom, steepFrom)) continue;
      for (std::size_t x = 0; x < w; ++x) {
        const std::size_t i = row + x;
        const std::size_t right = row + (x + 1 < w ? x + 1 : 0);
        const double here = f[i];
        if (here <= lowUpTo || here >= highFrom) add(i);
        if (std::fabs(here - f[right]) >= steepFrom) {
          add(i);
          add(right);
        }
        if (std::fabs(here - f[below + x]) >= steepFrom) {
          add(i);
          add(below + x);
        }
      }
    }
    std::sort(settle.begin(), settle.end());
    settle.erase(std::unique(settle.begin(), settle.end()), settle.end());
    if (!sources.empty()) {
      // The source's exact heights, in batches (the ocean's direct sums
      // share their modes).
      if (settle.empty()) return;
      constexpr std::size_t kBatch = 4096;
      std::vector<std::size_t> batch;
      std::vector<double> exact;
      field.Exact.assign((texels + 63) / 64, 0);
      for (std::size_t first = 0; first < settle.size(); first += kBatch) {
        ThrowIfCancelled(context);
        const std::size_t count = std::min(kBatch, settle.size() - first);
        batch.assign(settle.begin() + std::ptrdiff_t(first), settle.begin() + std::ptrdiff_t(first + count));
        exact.resize(count);
        sources[std::size_t(index)]->Exact(batch.data(), count, exact.data());
        for (std::size_t k = 0; k < count; ++k) {
          f[batch[k]] = exact[k];
          field.Exact[batch[k] / 64] |= std::uint64_t(1) << (batch[k] % 64);
        }
      }
      return;
    }
    // Where most of the field is in doubt (a nearly constant field), the
    // direct method over the whole field is cheaper than texel by texel.
    // (A plateau of sparse waves can be a large part of the field, but its
    // sums meet few non-zero heights and cost little each.)
    if (settle.size() * 2 > texels) {
      f = sums.Field(r);
      field.Bound = 0.0;
      return;
    }
    if (settle.empty()) return;
    const NonZeroColumns columns(r.data(), int(w), int(h));
    field.Exact.assign((texels + 63) / 64, 0);
    for (std::size_t k = 0; k < settle.size(); ++k) {
      if (k % 256 == 0) ThrowIfCancelled(context);
      const std::uint32_t i = settle[k];
      const int x = int(i % w), y = int(i / w);
      sums.Means(r.data(), &x, &y, 1, &f[i], &columns);
      field.Exact[i / 64] |= std::uint64_t(1) << (i % 64);
    }
  }, context);
}

}  // namespace vundral
