/*
 * Turns each frame's motion into the encoded form an export writes, by one of two paths. The fit
 * path takes FittedMotion's fields and passes every texel through Put. The steps path builds raw
 * Mx/My sums with AddStepsOfWaves and filters them with the texture's disc filter plan. It then
 * divides them by the filtered heights through motion::Vector. Where the filtered sums carry a
 * bound or a height has a certificate error, Settled decides whether the output could differ from
 * the direct method's; if it could, the exact height and the direct means are used at that texel.
 * MotionVectorsDirect sums directly throughout and gives the reference doubles.
 */
#include "engine/motion_vectors.h"

#include <cmath>
#include <memory>
#include <new>
#include <optional>

#include "engine/height_certificate.h"
#include "engine/memory_budget.h"
#include "engine/motion_fit.h"
#include "engine/motion_steps.h"
#include "engine/ocean.h"
#include "engine/parallel.h"

namespace vundral {
namespace {

// The form the vectors leave in.
struct Form {
  bool Floats = false;
  // 8 or 16; MotionVectorFrames maps any other setting to 16.
  int Depth = 16;
  double YSign = -1.0;  // -1: y up
  // The scale; at 0 every channel is neutral.
  double S = 0.0;
};

// One frame's outputs: two channels per texel, or the two float channels.
struct FrameOut {
  std::uint16_t* Channels = nullptr;
  float* R = nullptr;
  float* G = nullptr;
};

void Put(const Form& form, const FrameOut& out, std::size_t k, double mx, double my) {
  if (form.Floats) {
    out.R[k] = float(mx);
    // 0 - my: the negated value, and +0 rather than -0 for no motion.
    out.G[k] = float(form.YSign < 0 ? 0.0 - my : my);
  } else {
    out.Channels[2 * k] = motion::Channel(mx, form.S, 1.0, form.Depth);
    out.Channels[2 * k + 1] = motion::Channel(my, form.S, form.YSign, form.Depth);
  }
}

// Whether a component's output is the same for every value within `move` of
// m (m being what this path computed, move how far the direct path's may
// lie from it).
bool Settled(const Form& form, double m, double move, double sign) {
  // No move means the direct value is m itself.
  if (move == 0.0) return true;
  const double reach = certain::Reach(move, m);
  if (form.Floats) {
    // Rounding to float is monotone: both ends giving one float settles
    // everything between them (and its negation rounds symmetrically).
    return float(m - reach) == float(m + reach);
  }
  // At S = 0, motion::Channel returns the neutral channel for any m.
  if (form.S == 0.0) return true;
  const double levels = form.Depth == 8 ? 255.0 : 65535.0;
  // The value Quantized truncates, computed from m at the same depth.
  const double y = motion::Encoded(m, form.S, sign) * levels + 0.5;
  // The clamp moves e at most as far as m / S moves it.
  const double moveY = 0.5 * levels / form.S * reach;
  return certain::SameTruncation(y, certain::Reach(moveY, y));
}

// Every frame needs its filtered heights, exactly W × H of them; MotionVectorFrames and
// MotionVectorsDirect fail with kHeightsNotKept otherwise.
bool HeightsKept(const TWaterTexture& t) {
  const std::size_t texels = std::size_t(t.Width) * std::size_t(t.Height);
  for (const TFrame& f : t.Frame)
    if (!f.Heightmap || f.Heightmap->size() != texels) return false;
  return true;
}

// The raw motion fields of every frame.
void RawMotion(const TWaterTexture& t, std::vector<HeightField>& mx, std::vector<HeightField>& my,
               const ExecutionContext& context) {
  const std::size_t texels = std::size_t(t.Width) * std::size_t(t.Height);
  // One x field and one y field per frame.
  mx.resize(std::size_t(t.Frames));
  my.resize(std::size_t(t.Frames));
  // New storage reads as zero: the fields start at 0 without being written.
  for (std::size_t f = 0; f < mx.size(); ++f) {
    mx[f] = HeightField(texels);
    my[f] = HeightField(texels);
  }
  // Adds V·sx and V·sy wherever synthesis adds V, so the fields hold the unfiltered motion sums.
  AddStepsOfWaves(t, mx, my, context);
}

std::unique_ptr<DiscFilterPlan> PlanOf(const TWaterTexture& t, const ExecutionContext& context) {
  // A radius below 1 means no filter: callers then use the raw sums as they stand, with no bound.
  if (t.FilterRadius < 1) return nullptr;
  return std::make_unique<DiscFilterPlan>(t.Width, t.Height, t.FilterRadius, t.FilterKernel, t.FilterMethod,
                                          [&](double) { ThrowIfCancelled(context); });
}

// The fitted vectors in the form asked for.
Expected<MotionFrames> FittedFrames(const TWaterTexture& t, const Form& form, const ExecutionContext& context) {
  // Fitting takes the first 95% of the progress, and writing the vectors takes the rest.
  auto fitted = FittedMotion(t, context.Part(0.0, 0.95));
  if (!fitted) return fitted.AsStatus();
  const std::vector<MotionField>& fields = fitted.Value();
  try {
    const std::size_t texels = std::size_t(t.Width) * std::size_t(t.Height);
    MotionFrames frames;
    frames.Width = t.Width;
    frames.Height = t.Height;
    frames.Frames = t.Frames;
    frames.Scale = form.S;
    frames.Depth = form.Depth;
    if (form.Floats)
      frames.Floats = FloatFrames::For(t, {"R", "G"});
    else
      frames.Channels.resize(texels * 2 * std::size_t(t.Frames));
    for (int f = 0; f < t.Frames; ++f) {
      FrameOut out;
      if (form.Floats) {
        out.R = frames.Floats.Channel(f, 0);
        out.G = frames.Floats.Channel(f, 1);
      } else {
        out.Channels = frames.Channels.data() + std::size_t(f) * texels * 2;
      }
      const MotionField& m = fields[std::size_t(f)];
      for (std::size_t k = 0; k < texels; ++k) Put(form, out, k, m.X[k], m.Y[k]);
    }
    context.Report(1.0);
    return frames;
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kMotionVectors);
  }
}

}  // namespace

// Ocean textures derive S from their parameters; wave textures use the largest whole step.
double MotionScale(const TWaterTexture& texture) {
  if (texture.Ocean) return OceanMotionScale(texture.Ocean->Parameters, texture.Width, texture.Frames);
  return LargestStep(texture);
}

Expected<MotionFrames> MotionVectorFrames(const TWaterTexture& t, const ExportSettings& settings,
                                          const ExecutionContext& context) {
  if (!HeightsKept(t)) return Fail(ErrorCode::kHeightsNotKept);
  const bool floats = settings.Format == PictureFormat::kExr;
  const bool fft = t.FilterRadius >= 1 && t.FilterMethod == DiscFilterMethod::kFft;
  const bool fit = settings.MotionVectorKind == MotionKind::kFit;
  // The budget depends on the kind, and for steps on whether the FFT filter runs; the check comes
  // before any allocation.
  if (Status s = CheckAvailableMemory(
          fit ? memory_budget::FitBytes(t.Width, t.Height, t.Frames, context.ThreadCount(), floats)
              : memory_budget::MotionBytes(t.Width, t.Height, t.Frames, fft, context.ThreadCount(), floats),
          MemoryUse::kMotionVectors);
      !s)
    return s;
  if (context.Cancelled()) return Cancelled();
  try {
    Form form;
    form.Floats = floats;
    form.Depth = settings.MotionDepth == 8 ? 8 : 16;
    form.YSign = settings.MotionYAxis == MotionY::kUp ? -1.0 : 1.0;
    // Taken before the paths split, so both kinds share one scale.
    form.S = MotionScale(t);
    // The fit path builds no raw fields and returns from here.
    if (fit) return FittedFrames(t, form, context);

    const std::size_t texels = std::size_t(t.Width) * std::size_t(t.Height);
    MotionFrames frames;
    frames.Width = t.Width;
    frames.Height = t.Height;
    frames.Frames = t.Frames;
    frames.Scale = form.S;
    frames.Depth = form.Depth;
    if (floats) {
      frames.Floats = FloatFrames::For(t, {"R", "G"});
    } else {
      frames.Channels.resize(texels * 2 * std::size_t(t.Frames));
    }

    std::vector<HeightField> rawX, rawY;
    // The raw sums take the first 20% of the progress, and the frames the rest.
    RawMotion(t, rawX, rawY, context.Part(0.0, 0.2));
    const std::unique_ptr<DiscFilterPlan> plan = PlanOf(t, context);
    // The same threshold motion::Vector applies to decide no motion.
    const double threshold = 1e-6 * t.MaxHeight;

    ParallelForWithItemProgress(
        t.Frames,
        [&](std::int64_t index, const ItemProgress& progress) {
          const std::size_t f = std::size_t(index);
          const TFrame& frame = t.Frame[f];
          const HeightField& heights = *frame.Heightmap;
          const HeightCertificate* c =
              frame.Certificate && frame.Certificate->Covers(&heights) ? frame.Certificate.get() : nullptr;
          BoundedField fx, fy;
          if (plan) {
            // The x filter reports 0–0.3 of the frame's progress, y 0.3–0.6, the rows 0.6–1.
            fx = plan->ApplySigned(rawX[f], [&](double p) { progress(0.3 * p); });
            fy = plan->ApplySigned(rawY[f], [&](double p) { progress(0.3 + 0.3 * p); });
          }
          const HeightField& sumX = plan ? fx.Heights : rawX[f];
          const HeightField& sumY = plan ? fy.Heights : rawY[f];
          // Without a plan the raw sums are exact, so their bounds are 0.
          const double boundX = plan ? fx.Bound : 0.0, boundY = plan ? fy.Bound : 0.0;
          FrameOut out;
          if (floats) {
            out.R = frames.Floats.Channel(int(index), 0);
            out.G = frames.Floats.Channel(int(index), 1);
          } else {
            out.Channels = frames.Channels.data() + f * texels * 2;
          }
          // Built only the first time a texel of this frame needs direct means.
          std::optional<NonZeroColumns> columnsX, columnsY;
          const std::size_t w = std::size_t(t.Width);
          for (std::size_t y = 0; y < std::size_t(t.Height); ++y) {
            for (std::size_t k = y * w; k < (y + 1) * w; ++k) {
              double h = heights[k], a = sumX[k], b = sumY[k];
              const double eh = c ? c->ErrorOf(k, h) : 0.0;
              // Texels with no error anywhere keep the values they have.
              if (eh != 0.0 || boundX != 0.0 || boundY != 0.0) {
                bool settled = true;
                // Both heights at or below the threshold give zero motion either way, so nothing
                // can differ.
                if (h + eh <= threshold) {
                  // The direct height is at most the threshold too: no motion.
                } else if (h - eh > threshold) {
                  // The move bound divides by the lowest height the direct one could be. Example:
                  // h = 2, eh = 0.01, boundX = 0.002, mx = 3: (0.002 + 0.03) / 1.99 ≈ 0.0161.
                  const double mx = a / h, my = b / h, low = h - eh;
                  settled = Settled(form, mx, (boundX + std::fabs(mx) * eh) / low, 1.0) &&
                            Settled(form, my, (boundY + std::fabs(my) * eh) / low, form.YSign);
                } else {
                  // The interval straddles the threshold, so one side could be zero motion and the
                  // other not.
                  settled = false;
                }
                if (!settled) {
                  // Only this texel's height and sums are replaced, by the exact height and the
                  // direct means.
                  if (c) h = c->Exact(k, h);
                  const int xs = int(k - y * w), ys = int(y);
                  if (boundX != 0.0) {
                    if (!columnsX) columnsX.emplace(rawX[f].data(), t.Width, t.Height);
                    plan->Sums()->Means(rawX[f].data(), &xs, &ys, 1, &a, &*columnsX);
                  }
                  if (boundY != 0.0) {
                    if (!columnsY) columnsY.emplace(rawY[f].data(), t.Width, t.Height);
                    plan->Sums()->Means(rawY[f].data(), &xs, &ys, 1, &b, &*columnsY);
                  }
                }
              }
              double mx, my;
              // Applies the threshold again to the possibly replaced values.
              motion::Vector(h, a, b, t.MaxHeight, mx, my);
              Put(form, out, k, mx, my);
            }
            progress(0.6 + 0.4 * double(y + 1) / double(t.Height));
          }
        },
        context.Part(0.2, 1.0));
    context.Report(1.0);
    return frames;
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kMotionVectors);
  } catch (const JobCancelled&) {
    return Cancelled();
  }
}

Expected<std::vector<MotionField>> MotionVectorsDirect(const TWaterTexture& t, const ExecutionContext& context) {
  if (!HeightsKept(t)) return Fail(ErrorCode::kHeightsNotKept);
  try {
    std::vector<HeightField> rawX, rawY;
    // The raw pass reports no progress of its own here.
    RawMotion(t, rawX, rawY, context.WithProgress({}));
    // Direct disc sums for every frame, with no error bounds to check.
    const DiscSums sums(t.Width, t.Height, t.FilterRadius, t.FilterKernel);
    const std::size_t texels = std::size_t(t.Width) * std::size_t(t.Height);
    std::vector<MotionField> fields(std::size_t(t.Frames));
    ParallelFor(
        t.Frames,
        [&](std::int64_t index) {
          const std::size_t f = std::size_t(index);
          const TFrame& frame = t.Frame[f];
          const HeightField& heights = *frame.Heightmap;
          const HeightCertificate* c =
              frame.Certificate && frame.Certificate->Covers(&heights) ? frame.Certificate.get() : nullptr;
          const HeightField fx = sums.Field(rawX[f]);
          const HeightField fy = sums.Field(rawY[f]);
          MotionField& out = fields[f];
          out.X.resize(texels);
          out.Y.resize(texels);
          for (std::size_t k = 0; k < texels; ++k) {
            // Exact heights where a certificate covers them, so the reference matches the direct
            // method.
            const double h = c ? c->Exact(k, heights[k]) : heights[k];
            motion::Vector(h, fx[k], fy[k], t.MaxHeight, out.X[k], out.Y[k]);
          }
        },
        context);
    return fields;
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kMotionVectors);
  } catch (const JobCancelled&) {
    return Cancelled();
  }
}

}  // namespace vundral
