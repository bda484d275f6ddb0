// Wave synthesis. Every wave adds a raised-cosine bump, moving and swelling
// over its cycle, into the raw heights of every frame.
//
// The heights must equal, bit for bit, the plain loops that evaluate every
// term for every offset of every wave in every frame. What makes this fast
// without changing a single addition:
//  - the profile A depends only on k = x^2 + y^2, so it is tabulated once
//    per wave for all frames;
//  - the envelope, the cycle position and the displacement depend only on the
//    wave and the frame; the wrapped column depends only on x and the wrapped
//    row only on y;
//  - frames are independent, so they run in parallel;
//  - within one wave the offsets may be visited row by row (cache-friendly)
//    when no two offsets land on the same texel, which is checked; otherwise
//    the literal column-by-column order is kept.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "engine/in_between.h"
#include "engine/motion_steps.h"
#include "engine/motion_vectors.h"
#include "engine/parallel.h"
#include "engine/water_texture.h"

namespace vundral {
namespace {

constexpr double kDegree = 0.017453292519943295;

double CosDeg(double degrees) { return std::cos(degrees * kDegree); }
double SinDeg(double degrees) { return std::sin(degrees * kDegree); }

// Entries of a wave's profile table: one per k = x^2 + y^2 <= m^2.
std::size_t ProfileEntries(const TWave& wave) {
  const std::size_t m = std::size_t(wave.Size / 2);
  return m * m + 1;
}

// The profile of a wave for every k = x^2 + y^2 on its disc, into
// a[0, ProfileEntries) (entries for k that are no sum of two squares are left
// as they are and never read).
void FillProfileTable(const TWave& wave, double* a) {
  const std::int64_t m = wave.Size / 2;
  const double size = double(wave.Size);
  const double scale = double(wave.Texture->WaveSizeMax);
  for (std::int64_t x = 0; x <= m; ++x)
    for (std::int64_t y = 0; y <= x && x * x + y * y <= m * m; ++y) {
      const std::int64_t k = x * x + y * y;
      const double r = std::sqrt(double(k));
      a[std::size_t(k)] = ((CosDeg(r / (size / 2.0) * 180) + 1) * 0.5 / scale) * size;
    }
}

// For every x in 0..m, the largest y with x^2 + y^2 <= m^2.
std::vector<std::int32_t> DiscExtent(std::int64_t m) {
  std::vector<std::int32_t> extent(std::size_t(m + 1));
  std::int64_t y = m;
  for (std::int64_t x = 0; x <= m; ++x) {
    while (x * x + y * y > m * m) --y;
    extent[std::size_t(x)] = std::int32_t(y);
  }
  return extent;
}

// The texel index along one axis that offset o lands on, for o in -m..m.
void WrappedIndices(std::int32_t pos, double displacement, std::int32_t n, std::int64_t m,
                    std::vector<std::int32_t>& out) {
  out.resize(std::size_t(2 * m + 1));
  const double dn = double(n);
  for (std::int64_t o = -m; o <= m; ++o) {
    const double p = double(std::int64_t(pos) + o) + displacement;
    out[std::size_t(o + m)] = std::int32_t(std::fmod(std::fmod(p, dn) + dn, dn));
  }
}

bool AllDistinct(const std::vector<std::int32_t>& indices, std::int32_t n) {
  if (std::int64_t(indices.size()) > n) return false;
  std::vector<std::int32_t> sorted(indices);
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

// Adds one wave's contribution V into frame `frameIndex` through add(texel,
// V), given the wave's profile table: the raw heights add V itself, the
// motion fields V times the wave's velocity, in the same order.
// The frame index may be real (k + b): the waves between two frames.
template <class Add>
void AddWave(const TWave& wave, const double* profile, const std::vector<std::int32_t>& extent,
             double frameIndex, const Add& add) {
  const TWaterTexture& t = *wave.Texture;
  const std::int64_t m = wave.Size / 2;
  const double k = frameIndex;
  const double frames = double(t.Frames);

  const double b = 1 - CosDeg(k * t.PhasePerFrame + wave.Offset * 360);
  const double cycle = std::fmod(k + wave.Offset * frames, frames);
  const double dx = cycle * CosDeg(double(wave.Direction)) * wave.Speed;
  const double dy = cycle * SinDeg(double(wave.Direction)) * wave.Speed;

  std::vector<std::int32_t> ix, iy;
  WrappedIndices(wave.PosX, dx, t.Width, m, ix);
  WrappedIndices(wave.PosY, dy, t.Height, m, iy);

  const std::size_t w = std::size_t(t.Width);
  if (AllDistinct(ix, t.Width) && AllDistinct(iy, t.Height)) {
    // Every offset has a texel of its own: the order within the wave cannot
    // change any sum, so walk the disc row by row.
    for (std::int64_t y = -m; y <= m; ++y) {
      const std::int64_t reach = extent[std::size_t(std::abs(y))];
      const std::size_t row = std::size_t(iy[std::size_t(y + m)]) * w;
      const std::int32_t* col = ix.data() + m;
      for (std::int64_t x = -reach; x <= reach; ++x)
        add(row + std::size_t(col[x]), profile[std::size_t(x * x + y * y)] * b * 0.5);
    }
  } else {
    for (std::int64_t x = -m; x <= m; ++x) {
      const std::int64_t reach = extent[std::size_t(std::abs(x))];
      const std::size_t col = std::size_t(ix[std::size_t(x + m)]);
      for (std::int64_t y = -reach; y <= reach; ++y)
        add(col + std::size_t(iy[std::size_t(y + m)]) * w, profile[std::size_t(x * x + y * y)] * b * 0.5);
    }
  }
}

void AddWave(const TWave& wave, const double* profile, const std::vector<std::int32_t>& extent, TFrame& frame) {
  double* raw = frame.RawData->data();
  AddWave(wave, profile, extent, double(frame.Index), [raw](std::size_t i, double v) { raw[i] += v; });
}

// Runs addWaves(frame, first, last, tables) for every frame and every block
// of waves [first, last): waves go in blocks whose profile tables share a
// bounded amount of memory; each block is tabulated once and then added into
// every frame, wave after wave, so every frame still receives the waves in
// index order. tables(i) is wave i's table, extent(i) its disc's extent.
// Throws std::bad_alloc and JobCancelled.
struct WaveTables {
  std::size_t First = 0;
  const double* Data = nullptr;
  const std::vector<std::size_t>* Offsets = nullptr;
  const std::vector<std::vector<std::int32_t>>* Extents = nullptr;
  const double* Profile(std::size_t wave) const { return Data + (*Offsets)[wave - First]; }
  const std::vector<std::int32_t>& Extent(std::size_t wave) const { return (*Extents)[wave - First]; }
};

template <class AddBlock>
void AddAllWaves(const TWaterTexture& t, const ExecutionContext& context, const AddBlock& addBlock) {
  constexpr std::size_t kTableBudget = std::size_t(64) << 20;
  const std::vector<TWave>& waveList = t.Wave;
  const std::size_t waves = waveList.size();

  auto discCost = [&](std::size_t i) {
    const double d = 2.0 * double(waveList[i].Size / 2) + 1.0;
    return d * d;
  };
  double totalCost = 0.0;
  for (std::size_t i = 0; i < waves; ++i) totalCost += discCost(i);
  double doneCost = 0.0;

  ProgressThrottle throttle(context.OnProgress);
  throttle.Report(0.0);
  std::size_t first = 0;
  while (first < waves) {
    std::size_t last = first;
    std::size_t bytes = 0;
    double blockCost = 0.0;
    do {
      const std::size_t m = std::size_t(waveList[last].Size / 2);
      bytes += (m * m + 1) * sizeof(double);
      blockCost += discCost(last);
      ++last;
    } while (last < waves && bytes < kTableBudget);

    // The block's tables in one array: a few big pages instead of many
    // small fresh allocations.
    std::vector<std::size_t> offsets(last - first + 1, 0);
    for (std::size_t i = first; i < last; ++i)
      offsets[i - first + 1] = offsets[i - first] + ProfileEntries(waveList[i]);
    BigVector<double> tables(offsets.back());
    std::vector<std::vector<std::int32_t>> extents(last - first);
    ParallelFor(std::int64_t(last - first), [&](std::int64_t i) {
      const TWave& wave = waveList[first + std::size_t(i)];
      FillProfileTable(wave, tables.data() + offsets[std::size_t(i)]);
      extents[std::size_t(i)] = DiscExtent(wave.Size / 2);
    }, context.WithProgress({}));

    const WaveTables block{first, tables.data(), &offsets, &extents};
    const double base = doneCost;
    ParallelFor(
        t.Frames, [&](std::int64_t f) { addBlock(std::int32_t(f), first, last, block); },
        context.WithProgress([&](double fraction) {
          if (totalCost > 0) throttle.Report((base + fraction * blockCost) / totalCost);
        }));
    doneCost += blockCost;
    first = last;
  }
  throttle.Finish();
}

}  // namespace

TWave TWave::Create(const TWaterTexture& texture, RandomSource& random) {
  TWave w = Create(texture.Parameters(), random);
  w.Texture = &texture;
  return w;
}

TWave TWave::Create(const WaterParameters& p, RandomSource& random) {
  TWave w;
  w.PosX = random.IntegerDraw(0, p.Width - 1);
  w.PosY = random.IntegerDraw(0, p.Height - 1);
  w.Offset = random.RealDraw(0.0, 1.0);
  w.Size = random.IntegerDraw(p.WaveSizeMin, p.WaveSizeMax);
  w.Direction = random.IntegerDraw(p.WaveDirectionMin, p.WaveDirectionMax);
  w.Speed = random.RealDraw(p.WaveSpeedMin, p.WaveSpeedMax);
  return w;
}

void TWave::Render(TFrame& frame) const {
  std::vector<double> profile(ProfileEntries(*this));
  FillProfileTable(*this, profile.data());
  AddWave(*this, profile.data(), DiscExtent(Size / 2), frame);
}

void TFrame::RenderHeightmap() {
  for (const TWave& wave : Texture->Wave) wave.Render(*this);
}

Status TWaterTexture::RenderHeightmap(const ExecutionContext& context) {
  // The profile tables are the only allocations; running out of memory for
  // them is reported here instead of escaping to the caller.
  try {
    AddAllWaves(*this, context, [&](std::int32_t f, std::size_t first, std::size_t last, const WaveTables& tables) {
      TFrame& frame = Frame[std::size_t(f)];
      for (std::size_t i = first; i < last; ++i) AddWave(Wave[i], tables.Profile(i), tables.Extent(i), frame);
    });
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kWaves);
  } catch (const JobCancelled&) {
    return Cancelled();
  }
  return Status::Success();
}

WaveStep StepOfWave(const TWave& wave, std::int32_t frameIndex) {
  const TWaterTexture& t = *wave.Texture;
  const double frames = double(t.Frames);
  // The cycle position as AddWave computes it, and the same cycle one frame
  // on (also past its end).
  const double c0 = std::fmod(double(frameIndex) + wave.Offset * frames, frames);
  const double c1 = c0 + 1;
  const double cx = CosDeg(double(wave.Direction)), sy = SinDeg(double(wave.Direction));
  WaveStep step;
  step.X = std::floor(c1 * cx * wave.Speed) - std::floor(c0 * cx * wave.Speed);
  step.Y = std::floor(c1 * sy * wave.Speed) - std::floor(c0 * sy * wave.Speed);
  return step;
}

double LargestStep(const TWaterTexture& texture) {
  double s = 0.0;
  for (const TWave& w : texture.Wave)
    for (std::int32_t k = 0; k < texture.Frames; ++k) {
      const WaveStep step = StepOfWave(w, k);
      s = std::max(s, std::max(std::fabs(step.X), std::fabs(step.Y)));
    }
  return s;
}

void AddStepsOfWaves(const TWaterTexture& texture, std::vector<HeightField>& mx, std::vector<HeightField>& my,
                     const ExecutionContext& context) {
  AddAllWaves(texture, context, [&](std::int32_t f, std::size_t first, std::size_t last, const WaveTables& tables) {
    double* x = mx[std::size_t(f)].data();
    double* y = my[std::size_t(f)].data();
    for (std::size_t i = first; i < last; ++i) {
      const WaveStep step = StepOfWave(texture.Wave[i], f);
      const double wx = step.X, wy = step.Y;
      AddWave(texture.Wave[i], tables.Profile(i), tables.Extent(i), double(f), [x, y, wx, wy](std::size_t k, double v) {
        x[k] += v * wx;
        y[k] += v * wy;
      });
    }
  });
}

void AddWavesAt(const TWaterTexture& texture, double frameIndex, HeightField& raw, const ExecutionContext& context) {
  double* out = raw.data();
  std::vector<double> profile;
  for (const TWave& wave : texture.Wave) {
    ThrowIfCancelled(context);
    profile.assign(ProfileEntries(wave), 0.0);
    FillProfileTable(wave, profile.data());
    AddWave(wave, profile.data(), DiscExtent(wave.Size / 2), frameIndex,
            [out](std::size_t i, double v) { out[i] += v; });
  }
}

}  // namespace vundral
