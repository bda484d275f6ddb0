/*
 * Fits one motion vector field per frame so that blending a frame with the next at b = 1/2 along
 * the vectors reproduces the in-between frame. For each frame in turn, every texel picks one of
 * several candidate fields, scored by the summed absolute blend error over a 7 × 7 window while
 * the other frames' fields stay fixed. Since frames are refitted in order, each one sees its
 * neighbours' latest fields. FitMotionFields runs three such sweeps and then a smoothing pass.
 * FittedMotion and FittedOceanMotion build the starting fields and the FitInput from a texture,
 * and they turn running out of memory or a cancellation into errors.
 */
#include "engine/motion_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "engine/blend.h"
#include "engine/in_between.h"
#include "engine/motion_steps.h"
#include "engine/ocean.h"
#include "engine/parallel.h"

namespace vundral {
namespace {

// The position of the blend between a frame and the next: at 0.5 each frame gets half the weight
// and is moved by half the vector.
constexpr double kB = 0.5;
constexpr int kReach = 3;  // the window: 7 × 7 texels
constexpr int kBand = 16;  // rows per parallel item
// The number of refitting passes over all frames that come before the final smoothing pass.
constexpr int kSweeps = 3;

// Limits v to [-s, s]: for s = 2, 3.5 gives 2 while -0.7 stays as it is.
double Clamped(double v, double s) { return v < -s ? -s : v > s ? s : v; }

// One candidate: a field (the present one, moved by (DX, DY)), the smoothed
// field, or one vector everywhere.
struct Candidate {
  enum Kind { kMoved, kSmoothed, kConstant } What = kMoved;
  double DX = 0.0, DY = 0.0;
};

// The 3 × 3 mean of a field, wrapping; rows in parallel.
MotionField Smoothed(const MotionField& m, int w, int h, const ExecutionContext& context) {
  MotionField s;
  s.X.resize(m.X.size());
  s.Y.resize(m.Y.size());
  ParallelFor(h, [&](std::int64_t row) {
    const int y = int(row);
    for (int x = 0; x < w; ++x) {
      double sx = 0.0, sy = 0.0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          // Wrapping makes texel (0, 0) average with the last row and the last column.
          const std::size_t i = std::size_t(blend::Wrap(y + dy, h)) * std::size_t(w) + std::size_t(blend::Wrap(x + dx, w));
          sx += m.X[i];
          sy += m.Y[i];
        }
      const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
      s.X[i] = sx / 9.0;
      s.Y[i] = sy / 9.0;
    }
  }, context);
  return s;
}

// Frame k's vectors chosen anew among the candidates, the other frames'
// held.
void FitFrame(const FitInput& in, std::vector<MotionField>& fields, int k, const std::vector<Candidate>& candidates,
              const ExecutionContext& context) {
  const int w = in.Width, h = in.Height, frames = int(fields.size());
  const std::size_t texels = std::size_t(w) * std::size_t(h);
  // The frames form a loop: with 4 frames, frame 0's prev is 3 and frame 3's next is 0.
  const int next = (k + 1) % frames, prev = (k + frames - 1) % frames;
  const double s = in.Scale;
  const double* hk = in.Heights[std::size_t(k)];

  // What the other frames put into the two blends, less the truth.
  std::vector<double> a(texels), c(texels);
  {
    const MotionField& mn = fields[std::size_t(next)];
    const MotionField& mp = fields[std::size_t(prev)];
    const double* hn = in.Heights[std::size_t(next)];
    const double* hp = in.Heights[std::size_t(prev)];
    const double* tk = in.Between[std::size_t(k)];
    const double* tp = in.Between[std::size_t(prev)];
    ParallelFor(h, [&](std::int64_t row) {
      const int y = int(row);
      for (int x = 0; x < w; ++x) {
        const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
        // a is the next frame's half of the blend into frame k's in-between, and c is the previous
        // frame's half of the blend into prev's in-between. Frame k's field adds only its own half
        // to each, so a candidate's error is |(1 - kB) s0 + a| + |kB s1 + c|.
        a[i] = kB * blend::Sample(hn, w, h, x + (1 - kB) * mn.X[i], y + (1 - kB) * mn.Y[i]) - tk[i];
        c[i] = (1 - kB) * blend::Sample(hp, w, h, x - kB * mp.X[i], y - kB * mp.Y[i]) - tp[i];
      }
    }, context.WithProgress({}));
  }
  const MotionField& present = fields[std::size_t(k)];
  // The smoothed field is taken from the field as it stood before this pass, and it is one fixed
  // candidate for every texel.
  const MotionField smooth = Smoothed(present, w, h, context.WithProgress({}));
  // Choices go into a separate field, so every band reads the unchanged present field and
  // fields[k] changes only once all bands are done.
  MotionField chosen;
  chosen.X.resize(texels);
  chosen.Y.resize(texels);

  // The rows are split into bands of 16: for h = 100 there are 7 bands, and the last holds rows 96
  // to 99.
  const int bands = (h + kBand - 1) / kBand;
  ParallelFor(
      bands,
      [&](std::int64_t band) {
        const int y0 = int(band) * kBand, y1 = std::min(h, y0 + kBand);
        // Each band also computes kReach wrapped rows above and below its own, so its window sums
        // never need another band's rows. Every band has its own buffers.
        const int rows = y1 - y0 + 2 * kReach;
        std::vector<double> r(std::size_t(rows) * std::size_t(w)), across(r.size());
        const std::size_t out = std::size_t(y1 - y0) * std::size_t(w);
        // best starts at infinity, so the first candidate with a finite cost sets the choice.
        std::vector<double> best(out, std::numeric_limits<double>::infinity()), bx(out), by(out);
        for (const Candidate& cand : candidates) {
          ThrowIfCancelled(context);
          for (int j = 0; j < rows; ++j) {
            const int yy = blend::Wrap(y0 - kReach + j, h);
            for (int x = 0; x < w; ++x) {
              const std::size_t i = std::size_t(yy) * std::size_t(w) + std::size_t(x);
              double vx = cand.DX, vy = cand.DY;
              // The vector is read at the wrapped row yy, which is the same texel whose a and c
              // are used.
              if (cand.What == Candidate::kMoved) {
                vx = Clamped(present.X[i] + cand.DX, s);
                vy = Clamped(present.Y[i] + cand.DY, s);
              } else if (cand.What == Candidate::kSmoothed) {
                vx = smooth.X[i];
                vy = smooth.Y[i];
              }
              const double s0 = blend::Sample(hk, w, h, x - kB * vx, yy - kB * vy);
              const double s1 = blend::Sample(hk, w, h, x + (1 - kB) * vx, yy + (1 - kB) * vy);
              r[std::size_t(j) * std::size_t(w) + std::size_t(x)] =
                  std::fabs((1 - kB) * s0 + a[i]) + std::fabs(kB * s1 + c[i]);
            }
            // Sums across the window's columns.
            const double* row = r.data() + std::size_t(j) * std::size_t(w);
            double* sum = across.data() + std::size_t(j) * std::size_t(w);
            for (int x = 0; x < w; ++x) {
              double t = 0.0;
              // Windows that lie inside the row are summed directly, and those near an edge wrap
              // their columns.
              if (x >= kReach && x + kReach < w) {
                for (int d = -kReach; d <= kReach; ++d) t += row[x + d];
              } else {
                for (int d = -kReach; d <= kReach; ++d) t += row[blend::Wrap(x + d, w)];
              }
              sum[x] = t;
            }
          }
          for (int y = y0; y < y1; ++y) {
            const std::size_t i0 = std::size_t(y) * std::size_t(w);
            for (int x = 0; x < w; ++x) {
              double cost = 0.0;
              // The across rows start kReach above y0, so adding the seven rows from the
              // band-local row y - y0 gives the 7 × 7 sum centred on (x, y).
              for (int d = 0; d <= 2 * kReach; ++d)
                cost += across[std::size_t(y - y0 + d) * std::size_t(w) + std::size_t(x)];
              const std::size_t o = std::size_t(y - y0) * std::size_t(w) + std::size_t(x);
              // Only a strictly lower cost wins, so on equal cost the earlier candidate keeps the
              // texel.
              if (cost < best[o]) {
                best[o] = cost;
                const std::size_t i = i0 + std::size_t(x);
                if (cand.What == Candidate::kMoved) {
                  bx[o] = Clamped(present.X[i] + cand.DX, s);
                  by[o] = Clamped(present.Y[i] + cand.DY, s);
                } else if (cand.What == Candidate::kSmoothed) {
                  bx[o] = smooth.X[i];
                  by[o] = smooth.Y[i];
                } else {
                  bx[o] = cand.DX;
                  by[o] = cand.DY;
                }
              }
            }
          }
        }
        // Each band writes only its own rows of chosen, so the bands never overlap.
        std::copy(bx.begin(), bx.end(), chosen.X.begin() + std::ptrdiff_t(std::size_t(y0) * std::size_t(w)));
        std::copy(by.begin(), by.end(), chosen.Y.begin() + std::ptrdiff_t(std::size_t(y0) * std::size_t(w)));
      },
      context.WithProgress({}));
  fields[std::size_t(k)] = std::move(chosen);
}

// The candidates start with the present field unchanged, then that field moved by each of the
// eight grid offsets, then the smoothed field. With withSteps they also include one-vector fields
// for no motion and for each distinct clamped step of frames prev and k. For example, one wave
// stepping (1, 0) with a Scale of at least 1 gives 12 candidates.
std::vector<Candidate> SweepCandidates(const FitInput& in, int k, double grid, bool withSteps) {
  std::vector<Candidate> list;
  list.push_back({Candidate::kMoved, 0.0, 0.0});
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx != 0 || dy != 0) list.push_back({Candidate::kMoved, dx * grid, dy * grid});
  list.push_back({Candidate::kSmoothed, 0.0, 0.0});
  if (!withSteps) return list;
  const int frames = int(in.Steps.size());
  std::vector<std::pair<double, double>> steps{{0.0, 0.0}};
  for (int f : {(k + frames - 1) % frames, k})
    for (const auto& step : in.Steps[std::size_t(f)]) {
      const std::pair<double, double> v{Clamped(step.first, in.Scale), Clamped(step.second, in.Scale)};
      // Duplicates are removed after clamping, so steps that clamp to the same vector are offered
      // only once.
      if (std::find(steps.begin(), steps.end(), v) == steps.end()) steps.push_back(v);
    }
  for (const auto& v : steps) list.push_back({Candidate::kConstant, v.first, v.second});
  return list;
}

// The whole loop's motion-blend error with one vector everywhere in every
// frame, summed frame after frame (the same on any number of threads).
double ConstantCost(const FitInput& in, double vx, double vy, const ExecutionContext& context) {
  const int frames = int(in.Heights.size()), w = in.Width, h = in.Height;
  const std::size_t texels = std::size_t(w) * std::size_t(h);
  std::vector<double> sums(std::size_t(frames), 0.0);
  ParallelFor(frames, [&](std::int64_t index) {
    const int k = int(index), next = (k + 1) % frames;
    // Each frame fills its own constant arrays and writes only its own entry of sums.
    std::vector<double> x(texels, vx), y(texels, vy);
    const VectorView v{x.data(), y.data()};
    double sum = 0.0;
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col)
        sum += std::fabs(BlendAt(BlendMode::kMotion, in.Heights[std::size_t(k)], in.Heights[std::size_t(next)], v, v,
                                 w, h, col, row, kB) -
                         in.Between[std::size_t(k)][std::size_t(row) * std::size_t(w) + std::size_t(col)]);
    sums[std::size_t(k)] = sum;
  }, context);
  double total = 0.0;
  for (double s : sums) total += s;
  return total;
}

// The ocean has no steps. Its seeds are the drift of the dominant waves
// (engine/ocean.h), half and one and a half of it, and no motion: the fit
// starts from the one of them that blends the whole loop best as one
// vector everywhere (the first of equals; on a small texture whose waves
// move by less than a texel or so per frame that is often no motion, as
// bilinear sampling between texels blurs more than cross-fading loses),
// and is offered all of them as constant candidates.
std::vector<MotionField> FittedOceanMotion(const TWaterTexture& t, const ExecutionContext& context) {
  const std::size_t texels = std::size_t(t.Width) * std::size_t(t.Height);
  const OceanParameters& p = t.Ocean->Parameters;
  const OceanDrift drift = OceanDominantDrift(p, t.Width, t.Frames);
  FitInput in;
  in.Width = t.Width;
  in.Height = t.Height;
  in.Scale = OceanMotionScale(p, t.Width, t.Frames);
  const std::vector<HeightField> between = InBetweenFrames(t, 0.5, context.WithProgress({}));
  // The in-between frames make up the first fifth of the progress, and the fit reports into the
  // rest.
  context.Report(0.2);
  // Each also rounded to even whole texels, where the blend at b = 1/2
  // samples both frames on texels, without bilinear blurring.
  const auto even = [](double v) { return 2.0 * std::round(v / 2.0); };
  std::vector<std::pair<double, double>> seeds;
  const auto offer = [&](double x, double y) {
    const std::pair<double, double> v{Clamped(x, in.Scale), Clamped(y, in.Scale)};
    if (std::find(seeds.begin(), seeds.end(), v) == seeds.end()) seeds.push_back(v);
  };
  // The seeds come in the order drift, its even rounding, half the drift, its rounding, one and a
  // half times the drift, its rounding, then no motion, with duplicates after clamping dropped.
  for (double share : {1.0, 0.5, 1.5}) {
    offer(share * drift.X, share * drift.Y);
    offer(even(share * drift.X), even(share * drift.Y));
  }
  offer(0.0, 0.0);
  for (std::size_t f = 0; f < std::size_t(t.Frames); ++f) {
    in.Heights.push_back(t.Frame[f].Heightmap->data());
    in.Between.push_back(between[f].data());
    // Every frame gets the same seed list as its steps, and that is how SweepCandidates offers the
    // seeds as constant fields.
    in.Steps.push_back(seeds);
  }
  std::pair<double, double> start = seeds[0];
  double best = std::numeric_limits<double>::infinity();
  for (const auto& seed : seeds) {
    const double cost = ConstantCost(in, seed.first, seed.second, context.WithProgress({}));
    if (cost < best) {
      best = cost;
      start = seed;
    }
  }
  std::vector<MotionField> fields(std::size_t(t.Frames));
  for (MotionField& m : fields) {
    m.X.assign(texels, start.first);
    m.Y.assign(texels, start.second);
  }
  FitMotionFields(in, fields, context.Part(0.2, 1.0));
  return fields;
}

}  // namespace

void FitMotionFields(const FitInput& in, std::vector<MotionField>& fields, const ExecutionContext& context) {
  const int frames = int(fields.size());
  // With no frames or a zero scale, the fields are left as they were given.
  if (frames == 0 || in.Scale == 0.0) return;
  // Each FitFrame call makes one report: with 4 frames there are (3 + 1) × 4 = 16 calls, and each
  // adds 1/16.
  const double total = double(kSweeps + 1) * double(frames);
  double done = 0.0;
  for (int sweep = 0; sweep < kSweeps; ++sweep) {
    // Sweeps 0 and 1 move the vectors by half a texel and the last one by a quarter. Only the
    // first sweep also offers the steps as constant fields.
    const double grid = sweep + 1 < kSweeps ? 0.5 : 0.25;
    for (int k = 0; k < frames; ++k) {
      FitFrame(in, fields, k, SweepCandidates(in, k, grid, sweep == 0), context);
      context.Report(++done / total);
    }
  }
  // Smoothing wherever the window's cost does not rise.
  const std::vector<Candidate> last = {{Candidate::kSmoothed, 0.0, 0.0}, {Candidate::kMoved, 0.0, 0.0}};
  // The smoothed field is listed first, so by the tie rule it replaces the present field wherever
  // its window cost is equal or lower.
  for (int k = 0; k < frames; ++k) {
    FitFrame(in, fields, k, last, context);
    context.Report(++done / total);
  }
}

Expected<std::vector<MotionField>> FittedMotion(const TWaterTexture& t, const ExecutionContext& context) {
  const std::size_t texels = std::size_t(t.Width) * std::size_t(t.Height);
  // Every frame must still hold heights of the texture's size, because both the vectors and the
  // blend sample them.
  for (const TFrame& f : t.Frame)
    if (!f.Heightmap || f.Heightmap->size() != texels) return Fail(ErrorCode::kHeightsNotKept);
  try {
    if (t.Ocean) return FittedOceanMotion(t, context);
    // The steps' vectors to start from.
    std::vector<HeightField> rawX(std::size_t(t.Frames)), rawY(std::size_t(t.Frames));
    for (std::size_t f = 0; f < rawX.size(); ++f) {
      rawX[f] = HeightField(texels);
      rawY[f] = HeightField(texels);
    }
    // These are raw sums of the waves' steps per texel. motion::Vector later turns each texel's
    // two sums, its height and MaxHeight into its vector.
    AddStepsOfWaves(t, rawX, rawY, context.WithProgress({}));
    std::unique_ptr<DiscFilterPlan> plan;
    // When the filter radius is at least 1, the sums are filtered with a plan built from the
    // texture's filter settings. The plan's callback lets a cancellation interrupt it.
    if (t.FilterRadius >= 1)
      plan = std::make_unique<DiscFilterPlan>(t.Width, t.Height, t.FilterRadius, t.FilterKernel, t.FilterMethod,
                                              [&](double) { ThrowIfCancelled(context); });
    std::vector<MotionField> fields(std::size_t(t.Frames));
    ParallelFor(
        t.Frames,
        [&](std::int64_t index) {
          const std::size_t f = std::size_t(index);
          if (plan) {
            rawX[f] = plan->Apply(rawX[f]);
            rawY[f] = plan->Apply(rawY[f]);
          }
          const HeightField& heights = *t.Frame[f].Heightmap;
          MotionField& m = fields[f];
          m.X.resize(texels);
          m.Y.resize(texels);
          for (std::size_t i = 0; i < texels; ++i) motion::Vector(heights[i], rawX[f][i], rawY[f][i], t.MaxHeight, m.X[i], m.Y[i]);
          // Each frame's sums are freed as soon as its vectors are made, so the sums of all frames
          // do not stay alive alongside the fields.
          rawX[f] = HeightField();
          rawY[f] = HeightField();
        },
        context.WithProgress({}));
    context.Report(0.1);

    const std::vector<HeightField> between = InBetweenFrames(t, 0.5, context.WithProgress({}));
    context.Report(0.2);
    FitInput in;
    in.Width = t.Width;
    in.Height = t.Height;
    // The largest step bounds every vector the fit proposes, through Clamped.
    in.Scale = LargestStep(t);
    for (std::size_t f = 0; f < std::size_t(t.Frames); ++f) {
      in.Heights.push_back(t.Frame[f].Heightmap->data());
      in.Between.push_back(between[f].data());
      std::vector<std::pair<double, double>> steps;
      for (const TWave& wave : t.Wave) {
        // Frame f's constant candidates are the steps each wave takes at that frame.
        const WaveStep step = StepOfWave(wave, std::int32_t(f));
        steps.emplace_back(step.X, step.Y);
      }
      in.Steps.push_back(std::move(steps));
    }
    FitMotionFields(in, fields, context.Part(0.2, 1.0));
    return fields;
  } catch (const std::bad_alloc&) {
    // Running out of memory anywhere in the fit is reported as the motion vectors' use, the same
    // use RunPeakBytes names for this stage.
    return OutOfMemory(MemoryUse::kMotionVectors);
  } catch (const JobCancelled&) {
    return Cancelled();
  }
}

}  // namespace vundral
