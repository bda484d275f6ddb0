#include "engine/height_samples.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "core/available_memory.h"
#include "engine/height_certificate.h"
#include "engine/ocean_certificate.h"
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

constexpr std::size_t kBatch = 4096;

// The exact heights of a frame's texels from c, in batches (the ocean's
// direct sums share the modes of a batch), each then written; on the
// context's threads when given (from outside a parallel loop).
template <class Write>
void MakeExact(const HeightCertificate& c, const std::vector<std::size_t>& texels, const Write& write,
               const ExecutionContext* context = nullptr) {
  std::vector<double> exact;
  for (std::size_t first = 0; first < texels.size(); first += kBatch) {
    const std::size_t n = std::min(kBatch, texels.size() - first);
    exact.resize(n);
    if (context != nullptr)
      c.ExactOn(texels.data() + first, n, exact.data(), *context);
    else
      c.Exact(texels.data() + first, n, exact.data());
    for (std::size_t j = 0; j < n; ++j) write(texels[first + j], exact[j]);
  }
}

// write(k, h) for every texel k of a certified frame whose stored height h
// settles it (settled(h, e), e its error). The first kBatch texels in doubt
// go to later, to be made once every frame is done, from the calling
// thread: a request from there runs on the job's threads (the ocean's
// direct sums), one from a frame's thread on that thread alone. Beyond those (a
// plateau after a filter puts most of a frame in doubt) they are made here,
// in batches, so that no frame-sized lists are kept.
template <class Settled, class Write>
void WriteSettled(const HeightCertificate& c, const HeightField& heights, const Settled& settled, const Write& write,
                  std::vector<std::size_t>& later) {
  std::vector<std::size_t> here;
  for (std::size_t k = 0; k < heights.size(); ++k) {
    const double h = heights[k];
    if (settled(h, c.ErrorOf(k, h))) {
      write(k, h);
    } else if (later.size() < kBatch) {
      later.push_back(k);
    } else {
      here.push_back(k);
      if (here.size() == kBatch) {
        MakeExact(c, here, write);
        here.clear();
      }
    }
  }
  if (!here.empty()) MakeExact(c, here, write);
}

// Every frame's texels that WriteSettled left for later, made and written
// by write(i, k, h) for frame i.
template <class Write>
void WriteLater(const TWaterTexture& t, const std::vector<std::vector<std::size_t>>& later, const Write& write,
                const ExecutionContext& context) {
  // The ocean's raw heights: every frame's texels in one pass over the
  // modes.
  std::vector<const HeightCertificate*> certificates;
  for (const TFrame& f : t.Frame) certificates.push_back(f.CertificateOfHeights());
  std::vector<std::vector<double>> exact;
  if (OceanExactAcrossFrames(certificates, later, exact, context)) {
    for (std::size_t i = 0; i < later.size(); ++i)
      for (std::size_t k = 0; k < later[i].size(); ++k) write(i, later[i][k], exact[i][k]);
    return;
  }
  for (std::size_t i = 0; i < later.size(); ++i) {
    if (later[i].empty()) continue;
    ThrowIfCancelled(context);
    MakeExact(
        *t.Frame[i].CertificateOfHeights(), later[i], [&](std::size_t k, double h) { write(i, k, h); }, &context);
  }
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
    std::vector<std::vector<std::size_t>> later(t.Frame.size());
    const auto sample = [&](std::size_t i, std::size_t k, double h) {
      frames.Samples[i * texels + k] = HeightSample16(h, t.MinHeight, t.MaxHeight, s);
    };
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
          WriteSettled(
              *c, heights,
              [&](double h, double e) {
                return certain::HeightSampleSettled(h, e, t.MinHeight, t.MaxHeight, s, 65535.0);
              },
              [&](std::size_t k, double h) { sample(std::size_t(i), k, h); }, later[std::size_t(i)]);
        },
        context);
    WriteLater(t, later, sample, context);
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
    std::vector<std::vector<std::size_t>> later(t.Frame.size());
    const auto sample = [&](std::size_t i, std::size_t k, double h) { frames.Channel(int(i), 0)[k] = float(h); };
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
          WriteSettled(
              *c, heights, [](double h, double e) { return float(h - e) == float(h + e); },
              [&](std::size_t k, double h) { out[k] = float(h); }, later[std::size_t(i)]);
        },
        context);
    WriteLater(t, later, sample, context);
    return Status::Success();
  });
  if (!made) return made;
  return frames;
}

}  // namespace vundral
