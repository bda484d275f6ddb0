// The slopes: forward differences of the filtered heights toward the right
// and the lower neighbour, with wrap-around. Only their largest magnitude is
// kept; the shadings make the differences again where they use them.
#include <algorithm>
#include <cmath>
#include <new>

#include "engine/parallel.h"
#include "engine/water_texture.h"

namespace vundral {

double TFrame::LargestSlope() const { return LargestSlope(0, Texture->Height); }

double TFrame::LargestSlope(int firstRow, int lastRow) const {
  const TWaterTexture& t = *Texture;
  const std::size_t w = std::size_t(t.Width);
  const std::size_t h = std::size_t(t.Height);
  const HeightField& heights = *Heightmap;
  double largest = 0.0;
  for (std::size_t y = std::size_t(firstRow); y < std::size_t(lastRow); ++y) {
    const double* row = heights.data() + y * w;
    const double* below = heights.data() + (y + 1 < h ? y + 1 : 0) * w;
    // The right neighbour wraps only at the row's end.
    for (std::size_t x = 0; x + 1 < w; ++x) {
      const double here = row[x];
      const double m = std::fmax(std::fabs(here - row[x + 1]), std::fabs(here - below[x]));
      if (m > largest) largest = m;
    }
    const double here = row[w - 1];
    const double m = std::fmax(std::fabs(here - row[0]), std::fabs(here - below[w - 1]));
    if (m > largest) largest = m;
  }
  return largest;
}

void TFrame::SlopesOfRow(int y, double* dX, double* dY) const {
  const std::size_t w = std::size_t(Texture->Width);
  const std::size_t h = std::size_t(Texture->Height);
  const std::size_t row = std::size_t(y) * w;
  const double* here = Heightmap->data() + row;
  const double* below = Heightmap->data() + (std::size_t(y) + 1 < h ? row + w : 0);
  for (std::size_t x = 0; x + 1 < w; ++x) dX[x] = here[x] - here[x + 1];
  dX[w - 1] = here[w - 1] - here[0];
  for (std::size_t x = 0; x < w; ++x) dY[x] = here[x] - below[x];
}

void TFrame::RenderDeviationmap() {
  const double largest = LargestSlope();
  if (largest > Texture->MaxDeviation) Texture->MaxDeviation = largest;
}

Status TWaterTexture::RenderDeviationmap(const ExecutionContext& context) {
  // Bands of rows of every frame in parallel, so that a few frames keep
  // every thread busy too. The largest of non-negative magnitudes (NaN never
  // wins) does not depend on the order the bands are taken in.
  const int bands = std::max(1, std::min(Height, 8));
  std::vector<double> largest;
  try {
    largest.assign(Frame.size() * std::size_t(bands), 0.0);
    ParallelFor(
        std::int64_t(Frames) * bands,
        [&](std::int64_t i) {
          const int band = int(i % bands);
          const int first = int(std::int64_t(Height) * band / bands);
          const int last = int(std::int64_t(Height) * (band + 1) / bands);
          largest[std::size_t(i)] = Frame[std::size_t(i / bands)].LargestSlope(first, last);
        },
        context);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kSlopeMap);
  } catch (const JobCancelled&) {
    return Cancelled();
  }
  // Frames fold into the maximum in index order, as if run one after another.
  MaxDeviation = 0.0;
  for (double m : largest)
    if (m > MaxDeviation) MaxDeviation = m;
  return Status::Success();
}

}  // namespace vundral
