// Caustics per frame. The formulas are evaluated in the order written in
// caustics.h's definition (docs/caustics.md); the engine is compiled
// without fused multiply-adds, so every photon lands on the same 1/256 of a
// texel on every machine.
#include "engine/caustics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <optional>

#include "core/available_memory.h"
#include "engine/deferred_heights.h"
#include "engine/height_certificate.h"
#include "engine/parallel.h"

namespace vundral {
namespace caustics {
namespace {

// Index i modulo n, for any i.
inline std::size_t Wrap(std::int64_t i, std::int64_t n) {
  std::int64_t m = i % n;
  if (m < 0) m += n;
  return std::size_t(m);
}

// Forward slopes per texel, wrapping: gx[x, y] = h[x+1, y] - h[x, y],
// gy[x, y] = h[x, y+1] - h[x, y].
void ForwardSlopes(const double* h, int width, int height, std::vector<double>& gx, std::vector<double>& gy) {
  const std::size_t w = std::size_t(width);
  const std::size_t texels = w * std::size_t(height);
  gx.resize(texels);
  gy.resize(texels);
  for (std::size_t y = 0; y < std::size_t(height); ++y) {
    const double* row = h + y * w;
    const double* below = h + (y + 1 < std::size_t(height) ? (y + 1) * w : 0);
    double* outX = gx.data() + y * w;
    double* outY = gy.data() + y * w;
    for (std::size_t x = 0; x < w; ++x) {
      outX[x] = row[x + 1 < w ? x + 1 : 0] - row[x];
      outY[x] = below[x] - row[x];
    }
  }
}

// Steps 3 to 6 for one photon at (sx, sy) whose interpolated slopes are
// (gX, gY): its landing point in 1/256 of a texel, less the half texel.
inline void Land(const CausticsParameters& p, double sx, double sy, double gX, double gY, std::int64_t& fixedX,
                 std::int64_t& fixedY, double& px, double& py) {
  const double eta = kEta;
  // 3. The surface normal.
  const double ax = p.HeightScale * gX;
  const double ay = p.HeightScale * gY;
  const double len = std::sqrt(ax * ax + ay * ay + 1);
  const double nx = -ax / len;
  const double ny = -ay / len;
  const double nz = 1 / len;
  // 4. Refraction of L = (0, 0, -1).
  const double cosi = nz;
  const double k2 = 1 - eta * eta * (1 - cosi * cosi);
  const double f = eta * cosi - std::sqrt(k2);
  const double tx = f * nx;
  const double ty = f * ny;
  const double tz = -eta + f * nz;
  // 5. The landing point.
  px = sx + p.Depth * tx / (-tz);
  py = sy + p.Depth * ty / (-tz);
  // 6. The splat's position.
  fixedX = std::int64_t(std::floor(px * 256 + 0.5)) - 128;
  fixedY = std::int64_t(std::floor(py * 256 + 0.5)) - 128;
}

// How far v may lie from an integer while a landing point's step could still
// change: true when the nearest integer is within reach.
inline bool NearStep(double v, double reach) { return std::fabs(v - std::nearbyint(v)) <= reach; }

// The landing point moves by D |dT| where T(a) = t_xy / (-t_z) is the
// refracted ray's horizontal run per unit of depth for the surface gradient
// a = A g. T is radial, T(a) = a/|a| phi(|a|) with
//   phi(r) = r (q - eta) / (eta r^2 + q),  q = sqrt(1 + (1 - eta^2) r^2),
// and its Jacobian's norm is max(|phi'(r)|, phi(r) / r). phi(r) / r <= 1 - eta
// follows from q <= 1 + (1 - eta) r^2; phi' is largest at r = 0, where it is
// 1 - eta (0.2498; sampled over r in [0, 1e4]). Twice that, for safety.
constexpr double kRunPerGradient = 2 * (1 - kEta);

// The direct method's heights of the 3 x 3 texels that a photon's four
// interpolated forward slopes read, kept for the frame: neighbouring photons
// in doubt share them. With a deferred request, noted there instead while
// it is not made (each texel once), and read from it once made.
class ExactHeights {
 public:
  ExactHeights(const HeightCertificate& certificate, const double* heights, std::size_t texels,
               DeferredHeights* later)
      : certificate_(certificate), heights_(heights), texels_(texels), later_(later) {}

  double At(std::size_t i) {
    if (certificate_.Known(i, heights_[i])) return heights_[i];
    if (later_ != nullptr && later_->Made()) return later_->At(i);
    if (made_.empty()) made_.assign(texels_, std::numeric_limits<double>::quiet_NaN());
    if (made_[i] != made_[i]) {
      if (later_ == nullptr) {
        made_[i] = certificate_.Exact(i, heights_[i]);
      } else {
        later_->NoteTexel(i);
        made_[i] = heights_[i];  // a stand-in: the rows are sent again
      }
    }
    return made_[i];
  }

 private:
  const HeightCertificate& certificate_;
  const double* heights_;
  std::size_t texels_;
  DeferredHeights* later_;
  std::vector<double> made_;  // NaN: not made (or noted) yet
};

// What a band or a frame in work holds per texel: its accumulator and two
// slopes, and after the FFT method the direct heights made for photons in
// doubt.
std::uint64_t BytesPerTexel(const HeightCertificate* certificate) { return certificate != nullptr ? 32 : 24; }

}  // namespace

bool AddPhotons(const double* heights, int width, int height, const CausticsParameters& p, int rowFrom, int rowTo,
                std::uint64_t* acc, const ExecutionContext& context, const HeightCertificate* certificate,
                DeferredHeights* later) {
  std::vector<double> gx, gy;
  ForwardSlopes(heights, width, height, gx, gy);
  const std::int64_t w = width;
  const std::int64_t h = height;
  const int k = p.Photons;
  // What depends on the column and the sub-photon alone, computed once for
  // every row (the same values as computed in place): sx, the weight a and
  // the columns interpolated between (steps 1 and 2).
  struct Column {
    double Sx, A;
    std::size_t Left, Right;
  };
  std::vector<Column> columns(std::size_t(width) * std::size_t(k));
  for (int x = 0; x < width; ++x)
    for (int i = 0; i < k; ++i) {
      const double sx = x + (i + 0.5) / k;
      const double u = sx - 0.5;
      const double x0 = std::floor(u);
      columns[std::size_t(x) * std::size_t(k) + std::size_t(i)] =
          Column{sx, u - x0, Wrap(std::int64_t(x0), w), Wrap(std::int64_t(x0) + 1, w)};
    }
  // After the FFT method: each forward slope lies within 2B of the direct
  // one, an interpolated slope too (the weights sum to 1), the gradient
  // within 2B sqrt 2; the landing point within D |A| kRunPerGradient of that,
  // in 1/256 of a texel. The margin covers the rounding of the formulas
  // themselves, evaluated once at each of two nearby gradients: a few dozen
  // operations, each rounding by 2^-53 (1.1e-16) of magnitudes below
  // max(W, H) + 1 + |D|, so 1e-13 of that is about twenty times more than
  // they can add up to. (It was 1e-9, which put one photon in a thousand in
  // doubt: harmless where a texel costs a disc's taps, hours where it costs
  // the ocean's million modes.)
  double reach = 0;
  double slopeSpread = 0;
  std::optional<ExactHeights> exact;
  if (certificate != nullptr) {
    for (std::size_t i = 0; i < gx.size(); ++i)
      slopeSpread = std::max(slopeSpread, std::max(std::fabs(gx[i]), std::fabs(gy[i])));
    const double gradientError = (2 * certificate->Bound() + 1e-12 * slopeSpread) * std::sqrt(2.0);
    reach = 256 * std::fabs(p.Depth) * std::fabs(p.HeightScale) * kRunPerGradient * gradientError;
    exact.emplace(*certificate, heights, gx.size(), Defers(certificate) ? later : nullptr);
  }
  const double margin = 1e-13 * (double(std::max(w, h)) + 1 + std::fabs(p.Depth)) * 256;
  // Index modulo the size, for the splat: most landing points lie inside.
  const auto wrapX = [w](std::int64_t i) { return i >= 0 && i < w ? std::size_t(i) : Wrap(i, w); };
  const auto wrapY = [h](std::int64_t i) { return i >= 0 && i < h ? std::size_t(i) : Wrap(i, h); };
  for (int y = rowFrom; y < rowTo; ++y) {
    if (context.Cancelled()) return false;
    for (int j = 0; j < k; ++j) {
      // 1. The sub-photon's row; 2. the rows it interpolates between.
      const double sy = y + (j + 0.5) / k;
      const double v = sy - 0.5;
      const double y0 = std::floor(v);
      const double b = v - y0;
      const std::size_t rowA = Wrap(std::int64_t(y0), h) * std::size_t(w);
      const std::size_t rowB = Wrap(std::int64_t(y0) + 1, h) * std::size_t(w);
      const double* gxA = gx.data() + rowA;
      const double* gxB = gx.data() + rowB;
      const double* gyA = gy.data() + rowA;
      const double* gyB = gy.data() + rowB;
      for (const Column& c : columns) {
        const double sx = c.Sx;
        const double a = c.A;
        const double w00 = (1 - a) * (1 - b);
        const double w10 = a * (1 - b);
        const double w01 = (1 - a) * b;
        const double w11 = a * b;
        const double gX = w00 * gxA[c.Left] + w10 * gxA[c.Right] + w01 * gxB[c.Left] + w11 * gxB[c.Right];
        const double gY = w00 * gyA[c.Left] + w10 * gyA[c.Right] + w01 * gyB[c.Left] + w11 * gyB[c.Right];
        std::int64_t fixedX, fixedY;
        double px, py;
        Land(p, sx, sy, gX, gY, fixedX, fixedY, px, py);
        if (exact && (NearStep(px * 256 + 0.5, reach + margin) || NearStep(py * 256 + 0.5, reach + margin))) {
          // In doubt: the same photon from the direct method's heights.
          const std::size_t right2 = Wrap(std::int64_t(c.Right) + 1, w);
          const std::size_t rowC = Wrap(std::int64_t(rowB / std::size_t(w)) + 1, h) * std::size_t(w);
          const auto at = [&](std::size_t row, std::size_t column) { return exact->At(row + column); };
          const double hAL = at(rowA, c.Left), hAR = at(rowA, c.Right), hAR2 = at(rowA, right2);
          const double hBL = at(rowB, c.Left), hBR = at(rowB, c.Right), hBR2 = at(rowB, right2);
          const double hCL = at(rowC, c.Left), hCR = at(rowC, c.Right);
          const double exactX = w00 * (hAR - hAL) + w10 * (hAR2 - hAR) + w01 * (hBR - hBL) + w11 * (hBR2 - hBR);
          const double exactY = w00 * (hBL - hAL) + w10 * (hBR - hAR) + w01 * (hCL - hBL) + w11 * (hCR - hBR);
          Land(p, sx, sy, exactX, exactY, fixedX, fixedY, px, py);
        }
        const std::int64_t bx = fixedX >> 8;  // floor(X / 256)
        const std::int64_t by = fixedY >> 8;
        const std::uint64_t fx = std::uint64_t(fixedX - 256 * bx);
        const std::uint64_t fy = std::uint64_t(fixedY - 256 * by);
        const std::size_t left = wrapX(bx);
        const std::size_t right = wrapX(bx + 1);
        const std::size_t top = wrapY(by) * std::size_t(w);
        const std::size_t bottom = wrapY(by + 1) * std::size_t(w);
        acc[top + left] += (256 - fx) * (256 - fy);
        acc[top + right] += fx * (256 - fy);
        acc[bottom + left] += (256 - fx) * fy;
        acc[bottom + right] += fx * fy;
      }
    }
  }
  return true;
}

Expected<Accumulator> FrameAccumulator(const double* heights, int width, int height, const CausticsParameters& p,
                                       const ExecutionContext& context, const HeightCertificate* certificate) {
  const std::size_t texels = std::size_t(width) * std::size_t(height);
  const int bands = std::max(1, std::min(context.ThreadCount(), height));
  // Each band's accumulator and slopes, besides the frame's own.
  if (Status s = CheckAvailableMemory(std::uint64_t(bands) * texels * BytesPerTexel(certificate), MemoryUse::kCaustics);
      !s)
    return s;
  try {
    std::vector<Accumulator> parts(static_cast<std::size_t>(bands));
    std::atomic<bool> stopped{false};
    // Each band notes its own texels in doubt while noting; once made, they
    // all read the frame's.
    const bool defer = Defers(certificate);
    std::vector<DeferredHeights> noted(defer ? std::size_t(bands) : 0);
    DeferredHeights frameLater;
    const auto send = [&](bool made, const ExecutionContext& on) {
      ParallelFor(
          bands,
          [&](std::int64_t band) {
            Accumulator& acc = parts[std::size_t(band)];
            acc.assign(texels, 0);
            const int from = int(std::int64_t(height) * band / bands);
            const int to = int(std::int64_t(height) * (band + 1) / bands);
            DeferredHeights* later = !defer ? nullptr : made ? &frameLater : &noted[std::size_t(band)];
            if (!AddPhotons(heights, width, height, p, from, to, acc.data(), on, certificate, later))
              stopped.store(true, std::memory_order_relaxed);
          },
          on);
    };
    send(false, context);
    if (stopped.load() || context.Cancelled()) return Cancelled();
    if (defer) {
      for (DeferredHeights& band : noted) frameLater.Take(std::move(band));
      if (!frameLater.Texels().empty()) {
        std::vector<DeferredHeights> frames(1);
        frames[0] = std::move(frameLater);
        MakeDeferred({certificate}, frames, context);
        frameLater = std::move(frames[0]);
        send(true, context.WithProgress({}));  // the progress was reported by the first
        if (stopped.load() || context.Cancelled()) return Cancelled();
      }
    }
    // Integer sums: the order of the bands cannot change them.
    Accumulator acc = std::move(parts[0]);
    for (std::size_t b = 1; b < parts.size(); ++b) {
      const Accumulator& part = parts[b];
      for (std::size_t i = 0; i < texels; ++i) acc[i] += part[i];
    }
    return acc;
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kCaustics);
  } catch (const JobCancelled&) {
    return Cancelled();
  }
}

Status ForEachFrame(const TWaterTexture& t, const CausticsParameters& p, const ExecutionContext& context,
                    const std::function<void(int frame, const std::uint64_t* acc)>& use) {
  const std::size_t texels = std::size_t(t.Width) * std::size_t(t.Height);
  for (const TFrame& f : t.Frame)
    if (!f.Heightmap || f.Heightmap->size() != texels) return Fail(ErrorCode::kHeightsNotKept);
  if (context.Cancelled()) return Cancelled();
  const int threads = context.ThreadCount();
  if (t.Frames < threads) {
    // Too few frames to keep every thread busy: each frame on bands of rows.
    for (int i = 0; i < t.Frames; ++i) {
      const ExecutionContext part = context.Part(double(i) / t.Frames, double(i + 1) / t.Frames);
      const TFrame& frame = t.Frame[std::size_t(i)];
      auto acc = FrameAccumulator(frame.Heightmap->data(), t.Width, t.Height, p, part, frame.CertificateOfHeights());
      if (!acc) return acc.AsStatus();
      use(i, acc.Value().data());
    }
    context.Report(1.0);
    return Status::Success();
  }
  // A frame per thread, each with its own accumulator and slopes.
  const std::uint64_t perTexel = BytesPerTexel(t.Frame[0].CertificateOfHeights());
  if (Status s = CheckAvailableMemory(std::uint64_t(threads) * texels * perTexel, MemoryUse::kCaustics); !s) return s;
  try {
    std::atomic<bool> stopped{false};
    // A frame whose photons noted texels in doubt (a certificate that
    // defers) is sent again once those are made, after the frames' loop.
    std::vector<const HeightCertificate*> certificates;
    for (const TFrame& f : t.Frame) certificates.push_back(f.CertificateOfHeights());
    std::vector<DeferredHeights> later(t.Frame.size());
    const auto send = [&](std::int64_t i) {
      if (stopped.load(std::memory_order_relaxed)) return;
      DeferredHeights& noted = later[std::size_t(i)];
      if (noted.Made() && noted.Texels().empty()) return;  // used on the first send
      Accumulator acc(texels, 0);
      const TFrame& frame = t.Frame[std::size_t(i)];
      if (!AddPhotons(frame.Heightmap->data(), t.Width, t.Height, p, 0, t.Height, acc.data(), context,
                      certificates[std::size_t(i)], &noted)) {
        stopped.store(true, std::memory_order_relaxed);
        return;
      }
      if (noted.Made() || noted.Texels().empty()) use(int(i), acc.data());
    };
    ParallelFor(t.Frames, send, context);
    if (stopped.load() || context.Cancelled()) return Cancelled();
    bool again = false;
    for (const DeferredHeights& d : later) again = again || !d.Empty();
    if (again) {
      MakeDeferred(certificates, later, context);
      ParallelFor(t.Frames, send, context.WithProgress({}));  // the progress was reported by the first
      if (stopped.load() || context.Cancelled()) return Cancelled();
    }
    return Status::Success();
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kCaustics);
  } catch (const JobCancelled&) {
    return Cancelled();
  }
}

}  // namespace caustics

Expected<std::unique_ptr<TImage>> CausticsImage(const TWaterTexture& t, const CausticsParameters& p,
                                                const ExecutionContext& context) {
  const std::uint64_t bytes = std::uint64_t(t.Width) * std::uint64_t(t.Height) * std::uint64_t(t.Frames) * 4;
  if (Status s = CheckAvailableMemory(bytes, MemoryUse::kAnimationImage); !s) return s;
  try {
    auto image = std::make_unique<TImage>(t.Width, t.Height, t.Frames);
    const int w = t.Width;
    Status done = caustics::ForEachFrame(t, p, context, [&](int frame, const std::uint64_t* acc) {
      TPixmap& target = image->LockFrame(frame);
      for (int y = 0; y < t.Height; ++y) {
        const std::uint64_t* row = acc + std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x)
          target.WritePixel(x, y, caustics::Pixel(caustics::Intensity(row[x], p.Photons), p.Clip));
      }
      image->UnlockFrame(frame);
    });
    if (!done) return done;
    return image;
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kAnimationImage);
  } catch (const JobCancelled&) {
    return Cancelled();
  }
}

Expected<Grey16Frames> CausticSamples16(const TWaterTexture& t, const CausticsParameters& p,
                                        const ExecutionContext& context) {
  const std::size_t texels = std::size_t(t.Width) * std::size_t(t.Height);
  Grey16Frames frames;
  Status made = MakeSamples(std::uint64_t(texels) * std::uint64_t(t.Frames) * 2, MemoryUse::kHeightSamples16, [&] {
    frames = Grey16Frames::For(t);
    return caustics::ForEachFrame(t, p, context, [&](int frame, const std::uint64_t* acc) {
      std::uint16_t* out = frames.Samples.data() + std::size_t(frame) * texels;
      for (std::size_t i = 0; i < texels; ++i) out[i] = caustics::Sample16(caustics::Intensity(acc[i], p.Photons), p.Clip);
    });
  });
  if (!made) return made;
  return frames;
}

Expected<FloatFrames> CausticFloats(const TWaterTexture& t, const CausticsParameters& p,
                                    const ExecutionContext& context) {
  const std::size_t texels = std::size_t(t.Width) * std::size_t(t.Height);
  FloatFrames frames;
  Status made = MakeSamples(std::uint64_t(texels) * std::uint64_t(t.Frames) * 4, MemoryUse::kFloatSamples, [&] {
    frames = FloatFrames::For(t, {"Y"});
    return caustics::ForEachFrame(t, p, context, [&](int frame, const std::uint64_t* acc) {
      float* out = frames.Channel(frame, 0);
      for (std::size_t i = 0; i < texels; ++i) out[i] = float(caustics::Intensity(acc[i], p.Photons));
    });
  });
  if (!made) return made;
  return frames;
}

}  // namespace vundral
