// The slopes: forward differences of the filtered heights toward the right
// and the lower neighbour, with wrap-around. Only their largest magnitude is
// kept; the shadings make the differences again where they use them.
#include <cmath>
#include <new>

#include "engine/parallel.h"
#include "engine/water_texture.h"

namespace vundral {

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
  std::vector<double> largest;
  try {
    largest.assign(Frame.size(), 0.0);
    ParallelFor(
        Frames, [&](std::int64_t i) { largest[std::size_t(i)] = Frame[std::size_t(i)].LargestSlope(); },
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
