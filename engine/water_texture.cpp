// Construction of a texture and the texture-wide steps of its pipeline: each
// runs the frame operation of the same role for every frame, frames in
// parallel where they are independent, and catches running out of memory at
// this boundary so that the texture stays as it was.
#include "engine/water_texture.h"

#include <algorithm>
#include <new>

#include "engine/disc_filter.h"
#include "engine/height_certificate.h"
#include "engine/ocean.h"
#include "engine/ocean_certificate.h"
#include "engine/memory_budget.h"
#include "engine/parallel.h"

namespace vundral {

// The texture of p with waves given, checked against the memory first.
Expected<std::unique_ptr<TWaterTexture>> TWaterTexture::MadeWith(const WaterParameters& p, std::vector<TWave>* waves,
                                                                 RandomSource* random,
                                                                 const ExecutionContext& context) {
  const std::int32_t width = p.Width, height = p.Height, frames = p.Frames;
  if (context.Cancelled()) return Cancelled();
  const std::int64_t count = waves ? std::int64_t(waves->size()) : std::int64_t(p.Waves);
  // The check comes before any random draw, so a refused texture leaves the
  // random source where it was; so does a cancel, since the source is only
  // advanced once every wave is drawn.
  const std::uint64_t waveBytes = std::uint64_t(count > 0 ? count : 0) * sizeof(TWave);
  try {
    if (Status s = CheckAvailableMemory(memory_budget::TextureBytes(p) + waveBytes, MemoryUse::kTexture, width,
                                        height, frames);
        !s)
      return s;

    std::unique_ptr<TWaterTexture> t = Empty();
    static_cast<WaterParameters&>(*t) = p;
    t->PhasePerFrame = 360.0 / double(frames);

    if (waves) {
      t->Wave = std::move(*waves);
      for (TWave& w : t->Wave) w.Texture = t.get();
    } else {
      RandomSource drawing = *random;
      t->Wave.reserve(std::size_t(count));
      for (std::int64_t i = 0; i < count; ++i) t->Wave.push_back(TWave::Create(*t, drawing));
      *random = drawing;
    }

    const std::size_t texels = std::size_t(width) * std::size_t(height);
    t->Frame.resize(std::size_t(frames));
    for (std::int32_t i = 0; i < frames; ++i) {
      TFrame& f = t->Frame[std::size_t(i)];
      f.Texture = t.get();
      f.Index = i;
      // New storage reads as zero: the heights start at 0 without being written.
      f.RawData = std::make_shared<HeightField>(texels);
    }
    return t;
  } catch (const std::bad_alloc&) {
    return Status::Failure(
        Error(ErrorCode::kOutOfMemory).For(MemoryUse::kTexture).Sized(width, height).WithFrames(frames));
  }
}

Expected<std::unique_ptr<TWaterTexture>> TWaterTexture::Create(const WaterParameters& p, RandomSource& random,
                                                               const ExecutionContext& context) {
  // The random source only moves once the whole texture is made.
  RandomSource drawing = random;
  auto made = MadeWith(p, nullptr, &drawing, context);
  if (made) random = drawing;
  return made;
}

Expected<std::unique_ptr<TWaterTexture>> TWaterTexture::WithWaves(const WaterParameters& p, std::vector<TWave> waves,
                                                                  const ExecutionContext& context) {
  return MadeWith(p, &waves, nullptr, context);
}

Expected<std::unique_ptr<TWaterTexture>> TWaterTexture::SharingFields() const {
  try {
    std::unique_ptr<TWaterTexture> t = Empty();
    static_cast<TextureFields&>(*t) = *this;
    t->Image = Image;
    for (TFrame& f : t->Frame) f.Texture = t.get();
    for (TWave& w : t->Wave) w.Texture = t.get();
    return t;
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kTexture);
  }
}

ReflectionLighting ReflectionLighting::From(double deviationFactor, double lightX, double lightY,
                                            double lightIntensity, Argb colorAmbient, Argb colorLight) {
  ReflectionLighting l;
  l.DeviationFactor = deviationFactor;
  l.LightX = lightX;
  l.LightY = lightY;
  l.LightIntensity = lightIntensity;
  l.ColorAmbient = colorAmbient;
  l.ColorLight = colorLight;
  l.ColorBaseAlpha = std::int32_t(AlphaOf(colorAmbient));
  l.ColorBaseRed = std::int32_t(RedOf(colorAmbient));
  l.ColorBaseGreen = std::int32_t(GreenOf(colorAmbient));
  l.ColorBaseBlue = std::int32_t(BlueOf(colorAmbient));
  l.ColorDeltaAlpha = std::int32_t(AlphaOf(colorLight)) - l.ColorBaseAlpha;
  l.ColorDeltaRed = std::int32_t(RedOf(colorLight)) - l.ColorBaseRed;
  l.ColorDeltaGreen = std::int32_t(GreenOf(colorLight)) - l.ColorBaseGreen;
  l.ColorDeltaBlue = std::int32_t(BlueOf(colorLight)) - l.ColorBaseBlue;
  return l;
}

Status TWaterTexture::BlurNone() {
  for (TFrame& f : Frame) f.BlurNone();
  FilterRadius = 0;
  MinHeight = -1.0;
  MaxHeight = 0.0;
  for (TFrame& f : Frame) f.GetMinMaxHeight();
  return Status::Success();
}

Status TWaterTexture::BlurNone(const ExecutionContext& context) {
  if (context.Cancelled()) return Cancelled();
  for (TFrame& f : Frame) f.BlurNone();
  FilterRadius = 0;
  // GetMinMaxHeight's fold, frames in parallel: where every height is at
  // least 0 its MinHeight is the first smallest height and its MaxHeight the
  // first largest above 0, the same whether folded at once or frame by
  // frame and then in frame order. Other heights (below 0, NaN) fold as
  // GetMinMaxHeight does, one after another. Neither allocation nor cancel
  // may stop it half way.
  struct Range {
    double Min = -1.0, Max = 0.0;
    bool NonNegative = true;
  };
  std::vector<Range> ranges;
  bool parallel = Frames > 1;
  if (parallel) {
    try {
      ranges.resize(Frame.size());
      ExecutionContext threads;
      threads.Threads = context.ThreadCount();
      ParallelFor(Frames, [&](std::int64_t i) {
        Range& r = ranges[std::size_t(i)];
        for (double h : *Frame[std::size_t(i)].Heightmap) {
          if (!(h >= 0.0)) {
            r.NonNegative = false;
            return;
          }
          if (h < r.Min || r.Min < 0) r.Min = h;
          if (h > r.Max) r.Max = h;
        }
      }, threads);
    } catch (...) {
      parallel = false;
    }
  }
  for (const Range& r : ranges) parallel = parallel && r.NonNegative;
  MinHeight = -1.0;
  MaxHeight = 0.0;
  if (!parallel) {
    for (TFrame& f : Frame) f.GetMinMaxHeight();
    return Status::Success();
  }
  for (const Range& r : ranges) {
    if (r.Min < MinHeight || MinHeight < 0) MinHeight = r.Min;
    if (r.Max > MaxHeight) MaxHeight = r.Max;
  }
  return Status::Success();
}

// Filters every frame into new arrays first and only then replaces the
// heightmaps, so that a failure leaves the previous ones in place. The filter
// is prepared once for all frames (for the FFT method: plans and spectrum).
static Status FilterAllFrames(TWaterTexture& t, int radius, DiscKernel kernel, DiscFilterMethod method,
                              const ExecutionContext& context) {
  const Progress& progress = context.OnProgress;
  const bool fft = radius >= 1 && method == DiscFilterMethod::kFft;
  if (Status s = CheckAvailableMemory(
          memory_budget::FilterBytes(t.Width, t.Height, t.Frames, fft, context.ThreadCount()),
          MemoryUse::kFilteredHeights);
      !s)
    return s;
  try {
    // Preparing the FFT method costs about half a frame; it reports first.
    const double prepared = fft ? 0.5 / (double(t.Frames) + 0.5) : 0.0;
    Progress planProgress, frameProgress;
    if (progress) {
      planProgress = [&](double f) { progress(prepared * f); };
      frameProgress = [&](double f) { progress(prepared + (1.0 - prepared) * f); };
    }
    ProgressThrottle planThrottle(planProgress);
    const DiscFilterPlan plan(t.Width, t.Height, radius, kernel, method, [&](double f) {
      ThrowIfCancelled(context);
      planThrottle.Report(f);
    });
    plan.PrepareFor(std::min(context.ThreadCount(), int(t.Frames)));
    std::vector<BoundedField> filtered(t.Frame.size());
    // A frame can take seconds on its own, so it reports as it goes.
    ParallelForWithItemProgress(
        t.Frames,
        [&](std::int64_t i, const ItemProgress& itemProgress) {
          filtered[std::size_t(i)] = plan.ApplyBounded(*t.Frame[std::size_t(i)].RawData, itemProgress);
        },
        context.WithProgress(frameProgress));
    std::vector<const HeightField*> raw;
    for (const TFrame& f : t.Frame) raw.push_back(f.RawData.get());
    // Ocean heights are certified against the ocean's exact sum through the
    // filter (engine/ocean_certificate.h): its bounds and exact heights
    // take the filter's place, also where the ranges are settled.
    std::vector<OceanFiltered> ocean = OceanFilteredSources(t, plan.Sums(), filtered);
    std::vector<std::shared_ptr<const ExactHeightSource>> oceanSources;
    for (const OceanFiltered& o : ocean) oceanSources.push_back(o.Source);
    SettleRanges(filtered, raw, *plan.Sums(), context, oceanSources);
    for (std::size_t i = 0; i < filtered.size(); ++i) {
      TFrame& f = t.Frame[i];
      auto heights = std::make_shared<const HeightField>(std::move(filtered[i].Heights));
      if (!ocean.empty()) {
        auto c = std::make_shared<HeightCertificate>(ocean[i].Source, heights.get(), ocean[i].Bound,
                                                     std::move(filtered[i].Exact));
        c->SetWide(std::move(ocean[i].Wide), ocean[i].WideBound);
        f.Certificate = std::move(c);
      } else
      f.Certificate = filtered[i].Bound > 0.0 ? std::make_shared<const HeightCertificate>(
                                                    plan.Sums(), f.RawData, heights.get(), filtered[i].Bound,
                                                    std::move(filtered[i].Exact))
                                              : nullptr;
      f.Heightmap = std::move(heights);
    }
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kFilter);
  } catch (const JobCancelled&) {
    return Cancelled();
  }
  t.FilterKernel = kernel;
  t.FilterRadius = radius >= 1 ? radius : 0;
  t.FilterMethod = radius >= 1 ? method : DiscFilterMethod::kDirect;
  t.MinHeight = -1.0;
  t.MaxHeight = 0.0;
  for (TFrame& f : t.Frame) f.GetMinMaxHeight();
  return Status::Success();
}

static Status FilterAllFrames(TWaterTexture& t, int radius, DiscKernel kernel, const ExecutionContext& context) {
  return FilterAllFrames(t, radius, kernel, ChooseDiscFilterMethod(t.Width, t.Height, radius, kernel), context);
}

Status TWaterTexture::BlurWithMethod(DiscKernel kernel, int radius, DiscFilterMethod method,
                                     const ExecutionContext& context) {
  return FilterAllFrames(*this, radius, kernel, method, context);
}

Status TWaterTexture::BlurGauss(int radius, const ExecutionContext& context) {
  return FilterAllFrames(*this, radius, DiscKernel::kGauss, context);
}

Status TWaterTexture::BlurAV(int radius, const ExecutionContext& context) {
  return FilterAllFrames(*this, radius, DiscKernel::kAverage, context);
}

const HeightCertificate* TFrame::CertificateOfHeights() const {
  const HeightCertificate* c = Certificate.get();
  if (c != nullptr && Heightmap && c->Covers(Heightmap.get())) return c;
  // Unfiltered ocean heights: the ocean's own certificate of the frame.
  if (Texture != nullptr && Texture->Ocean && Heightmap) {
    const auto& ocean = Texture->Ocean->Certificates;
    if (std::size_t(Index) < ocean.size() && ocean[std::size_t(Index)]->Covers(Heightmap.get()))
      return ocean[std::size_t(Index)].get();
  }
  return nullptr;
}

void TFrame::BlurNone() {
  Heightmap = RawData;
  Certificate.reset();
}

void TFrame::GetMinMaxHeight() {
  TWaterTexture& t = *Texture;
  for (double h : *Heightmap) {
    if (h < t.MinHeight || t.MinHeight < 0) t.MinHeight = h;
    if (h > t.MaxHeight) t.MaxHeight = h;
  }
}

void TWaterTexture::ReleaseRawHeights() {
  for (TFrame& f : Frame) f.RawData.reset();
}

void TWaterTexture::ReleaseFields() {
  for (TFrame& f : Frame) {
    f.RawData.reset();
    f.Heightmap.reset();
    f.Certificate.reset();
  }
}

}  // namespace vundral
