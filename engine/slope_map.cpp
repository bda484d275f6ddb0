// The slope map: forward differences of the filtered heights toward the
// right and the lower neighbour, with wrap-around, and the largest absolute
// component over the whole texture.
#include <cmath>
#include <new>

#include "engine/memory_budget.h"
#include "engine/parallel.h"
#include "engine/water_texture.h"

namespace vundral {
namespace {

// Fills the frame's slope map and returns its largest absolute component.
double ComputeDeviationmap(TFrame& frame) {
  const TWaterTexture& t = *frame.Texture;
  const std::size_t w = std::size_t(t.Width);
  const std::size_t h = std::size_t(t.Height);
  const HeightField& heights = *frame.Heightmap;
  // A slope map of the right size is overwritten in place (a redraw);
  // otherwise a new one, not filled first, since every element is written.
  SlopeMap& slopes = frame.Deviationmap;
  if (slopes.size() != w * h * 2) SlopeMap(w * h * 2).swap(slopes);
  double largest = 0.0;
  for (std::size_t y = 0; y < h; ++y) {
    const double* row = heights.data() + y * w;
    const double* below = heights.data() + ((y + 1) % h) * w;
    double* out = slopes.data() + y * w * 2;
    for (std::size_t x = 0; x < w; ++x) {
      const double here = row[x];
      const double dX = here - row[(x + 1) % w];
      const double dY = here - below[x];
      out[2 * x] = dX;
      out[2 * x + 1] = dY;
      const double m = std::fmax(std::fabs(dX), std::fabs(dY));
      if (m > largest) largest = m;
    }
  }
  return largest;
}

}  // namespace

double TFrame::LargestSlope() const {
  const TWaterTexture& t = *Texture;
  const std::size_t w = std::size_t(t.Width);
  const std::size_t h = std::size_t(t.Height);
  const HeightField& heights = *Heightmap;
  double largest = 0.0;
  for (std::size_t y = 0; y < h; ++y) {
    const double* row = heights.data() + y * w;
    const double* below = heights.data() + ((y + 1) % h) * w;
    for (std::size_t x = 0; x < w; ++x) {
      const double here = row[x];
      const double m = std::fmax(std::fabs(here - row[(x + 1) % w]), std::fabs(here - below[x]));
      if (m > largest) largest = m;
    }
  }
  return largest;
}

Status TWaterTexture::MeasureSlopes(const Progress& progress) {
  for (TFrame& f : Frame) SlopeMap().swap(f.Deviationmap);
  std::vector<double> largest;
  try {
    largest.assign(Frame.size(), 0.0);
    ParallelFor(
        Frames, [&](std::int64_t i) { largest[std::size_t(i)] = Frame[std::size_t(i)].LargestSlope(); },
        progress);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kSlopeMap);
  }
  // Frames fold into the maximum in index order, as RenderDeviationmap does.
  MaxDeviation = 0.0;
  for (double m : largest)
    if (m > MaxDeviation) MaxDeviation = m;
  return Status::Success();
}

void TFrame::RenderDeviationmap() {
  const double largest = ComputeDeviationmap(*this);
  if (largest > Texture->MaxDeviation) Texture->MaxDeviation = largest;
}

Status TWaterTexture::RenderDeviationmap(const Progress& progress) {
  const std::size_t size = std::size_t(Width) * std::size_t(Height) * 2;
  // Slope maps of the right size are reused; others go first, since nothing
  // reads them once new ones are asked for.
  std::uint64_t reused = 0;
  for (TFrame& f : Frame) {
    if (f.Deviationmap.size() == size) reused += size * sizeof(double);
    else SlopeMap().swap(f.Deviationmap);
  }
  const std::uint64_t bytes = std::uint64_t(size) * std::uint64_t(Frames) * sizeof(double);
  if (Status s = CheckAvailableMemory(bytes - reused, MemoryUse::kSlopeMap); !s) return s;
  std::vector<double> largest;
  try {
    largest.assign(Frame.size(), 0.0);
    ParallelFor(
        Frames, [&](std::int64_t i) { largest[std::size_t(i)] = ComputeDeviationmap(Frame[std::size_t(i)]); },
        progress);
  } catch (const std::bad_alloc&) {
    for (TFrame& f : Frame) SlopeMap().swap(f.Deviationmap);
    return OutOfMemory(MemoryUse::kSlopeMap);
  }
  // Frames fold into the maximum in index order, as if run one after another.
  MaxDeviation = 0.0;
  for (double m : largest)
    if (m > MaxDeviation) MaxDeviation = m;
  return Status::Success();
}

}  // namespace vundral
