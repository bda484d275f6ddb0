#include "engine/height_samples.h"

#include <new>
#include <utility>
#include <vector>

#include "core/available_memory.h"
#include "engine/height_certificate.h"
#include "engine/parallel.h"

namespace vundral {

namespace {

// Whether every frame still keeps its filtered heights.
bool HeightsKept(const TWaterTexture& t) {
  const std::size_t texels = std::size_t(t.Width) * std::size_t(t.Height);
  for (const TFrame& f : t.Frame)
    if (!f.Heightmap || f.Heightmap->size() != texels) return false;
  return true;
}

std::uint64_t SamplesOf(const TWaterTexture& t) {
  return std::uint64_t(t.Width) * std::uint64_t(t.Height) * std::uint64_t(t.Frames);
}

// write(k, h) for every texel k of a certified frame: h its stored height
// where settled(h, e) holds for its error e, else its exact height. The
// texels in doubt are made in batches, since the ocean's direct sums share
// the modes of a batch; a batch is bounded so that a frame mostly in doubt
// (a plateau after a filter) costs no frame-sized lists.
template <class Settled, class Write>
void ExactWhereInDoubt(const HeightCertificate& c, const HeightField& heights, const Settled& settled,
                       const Write& write) {
  constexpr std::size_t kBatch = 4096;
  std::vector<std::size_t> doubt;
  std::vector<double> exact;
  const auto flush = [&] {
    exact.resize(doubt.size());
    c.Exact(doubt.data(), doubt.size(), exact.data());
    for (std::size_t j = 0; j < doubt.size(); ++j) write(doubt[j], exact[j]);
    doubt.clear();
  };
  for (std::size_t k = 0; k < heights.size(); ++k) {
    const double h = heights[k];
    if (settled(h, c.ErrorOf(k, h))) {
      write(k, h);
      continue;
    }
    doubt.push_back(k);
    if (doubt.size() == kBatch) flush();
  }
  if (!doubt.empty()) flush();
}

}  // namespace

Grey16Frames Grey16Frames::For(const TWaterTexture& t) {
  Grey16Frames frames;
  frames.Width = t.Width;
  frames.Height = t.Height;
  frames.Frames = t.Frames;
  frames.Samples.resize(std::size_t(SamplesOf(t)));
  return frames;
}

FloatFrames FloatFrames::For(const TWaterTexture& t, std::vector<std::string> channels) {
  FloatFrames frames;
  frames.Width = t.Width;
  frames.Height = t.Height;
  frames.Frames = t.Frames;
  frames.Samples.resize(std::size_t(SamplesOf(t)) * channels.size());
  frames.Channels = std::move(channels);
  return frames;
}

Status MakeSamples(std::uint64_t bytes, MemoryUse use, const std::function<Status()>& make) {
  if (Status s = CheckAvailableMemory(bytes, use); !s) return s;
  try {
    return make();
  } catch (const std::bad_alloc&) {
    return OutOfMemory(use);
  } catch (const JobCancelled&) {
    return Cancelled();
  }
}

Expected<Grey16Frames> HeightSamples16(const TWaterTexture& t, double s, const ExecutionContext& context) {
  if (!HeightsKept(t)) return Fail(ErrorCode::kHeightsNotKept);
  const std::size_t texels = std::size_t(t.Width) * std::size_t(t.Height);
  Grey16Frames frames;
  Status made = MakeSamples(SamplesOf(t) * 2, MemoryUse::kHeightSamples16, [&] {
    frames = Grey16Frames::For(t);
    ParallelFor(
        t.Frames,
        [&](std::int64_t i) {
          const TFrame& frame = t.Frame[std::size_t(i)];
          const HeightField& heights = *frame.Heightmap;
          std::uint16_t* out = frames.Samples.data() + std::size_t(i) * texels;
          const HeightCertificate* c = frame.CertificateOfHeights();
          if (c == nullptr) {
            for (std::size_t k = 0; k < texels; ++k) out[k] = HeightSample16(heights[k], t.MinHeight, t.MaxHeight, s);
            return;
          }
          // After the FFT method or the ocean's transform: a sample that
          // some height within the bound would change comes from the exact
          // height.
          ExactWhereInDoubt(
              *c, heights,
              [&](double h, double e) {
                return certain::HeightSampleSettled(h, e, t.MinHeight, t.MaxHeight, s, 65535.0);
              },
              [&](std::size_t k, double h) { out[k] = HeightSample16(h, t.MinHeight, t.MaxHeight, s); });
        },
        context);
    return Status::Success();
  });
  if (!made) return made;
  return frames;
}

Expected<FloatFrames> HeightFloats(const TWaterTexture& t, const ExecutionContext& context) {
  if (!HeightsKept(t)) return Fail(ErrorCode::kHeightsNotKept);
  const std::size_t texels = std::size_t(t.Width) * std::size_t(t.Height);
  FloatFrames frames;
  Status made = MakeSamples(SamplesOf(t) * 4, MemoryUse::kFloatSamples, [&] {
    frames = FloatFrames::For(t, {"Y"});
    ParallelFor(
        t.Frames,
        [&](std::int64_t i) {
          const TFrame& frame = t.Frame[std::size_t(i)];
          const HeightField& heights = *frame.Heightmap;
          float* out = frames.Channel(int(i), 0);
          const HeightCertificate* c = frame.CertificateOfHeights();
          if (c == nullptr) {
            for (std::size_t k = 0; k < texels; ++k) out[k] = float(heights[k]);
            return;
          }
          // After the FFT method or the ocean's transform: a float that some
          // height within the bound would round otherwise comes from the
          // exact height.
          ExactWhereInDoubt(
              *c, heights, [](double h, double e) { return float(h - e) == float(h + e); },
              [&](std::size_t k, double h) { out[k] = float(h); });
        },
        context);
    return Status::Success();
  });
  if (!made) return made;
  return frames;
}

}  // namespace vundral
