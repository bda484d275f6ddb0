// The engine's speed and memory against the plain loops, in one run on this
// machine. Prints one table per step of the pipeline:
//   time (fastest of a few runs), ratio to the case's baseline, peak memory
//   of the case (the process's resident peak, reset before the case).
// The plain loops are the literal reference implementations of the tests.
//
//   vundral_bench                      all cases (a few minutes at most)
//   vundral_bench --only NAME          one table (synthesis, filters,
//                                      calibration, certified, shading, memory, progress,
//                                      touch, compression, end-to-end, live,
//                                      cancel, motion, ocean, ocean-certificate)
//   vundral_bench --baseline-cli PATH ...  also times the tool at PATH (an
//                                      earlier build) in the end-to-end table
//   vundral_bench --pipeline-memory R  one 1024 x 1024 x 32 pipeline with a
//                                      Gaussian filter of radius R, reporting
//                                      its peak memory (run by the former in a
//                                      fresh process)
#include <sys/resource.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "app/cli/error_text.h"
#include "bench_support.h"
#include "engine/disc_filter.h"
#include "engine/fft_correlation.h"
#include "engine/height_certificate.h"
#include "engine/height_samples.h"
#include "engine/motion_vectors.h"
#include "engine/parallel.h"
#include "engine/random_source.h"
#include "engine/water_texture.h"
#include "core/big_buffer.h"
#include "engine/pipeline.h"
#include "literal_pipeline.h"
#include "literal_reference.h"
#include "io/image_io.h"

namespace vundral::bench {
// bench/live_cases.cpp
void LiveCases();
// bench/cancel_cases.cpp
void CancelCases();
// bench/two_jobs_cases.cpp
void TwoJobsCases();
// bench/ocean_cases.cpp
void OceanCases(const std::string& self);
void OceanCertificateCases();
namespace {

// The ambient colour (ARGB) passed to every DrawReflection call in this file; kLight is the light
// colour passed beside it.
constexpr Argb kAmbient = 0xFF0088FF;
constexpr Argb kLight = 0xFFFFFFFF;

// Makes an unrendered texture from p with a default-constructed RandomSource and a default
// context. If creation fails, it prints the error's English text and ends the whole process with
// status 1, so a caller never sees a null pointer. SynthesisCases times a texture from a second
// call against the plain loops run on the first call's waves. Its bit-for-bit check therefore
// passes only when two calls with the same parameters give the same waves.
std::unique_ptr<TWaterTexture> NewTexture(const WaterParameters& p) {
  RandomSource random;
  auto created = TWaterTexture::Create(p, random, ExecutionContext{});
  if (!created) {
    std::fprintf(stderr, "cannot make the texture: %s\n", EnglishText(created).c_str());
    std::exit(1);
  }
  return std::move(created).Value();
}

// Each check in the benchmark goes through here. A failed one prints its description and exits
// with status 1, so the tables after it are never printed and the process that started this one
// sees a non-zero status.
void Check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "CHECK FAILED: %s\n", what.c_str());
  std::exit(1);
}

// A new texture whose raw height fields are already rendered, on a default context. Rendering is
// not timed here; callers use it to set up the input for the step they measure.
std::unique_ptr<TWaterTexture> Synthesised(const WaterParameters& p) {
  auto t = NewTexture(p);
  Check(t->RenderHeightmap(ExecutionContext{}).Ok(), "rendering the waves");
  return t;
}

// A default context with only the thread count changed; every other field keeps its default.
ExecutionContext OnThreads(int threads) {
  ExecutionContext context;
  context.Threads = threads;
  return context;
}

// Times f with the given thread count and the case's own memory peak; f
// takes the context to run its engine steps with, or nothing.
template <class F>
Row Measure(const std::string& name, int threads, int repetitions, F&& f) {
  // The context is built before the peak is reset, so the row's peak covers the timed runs and not
  // the set-up the caller did before.
  const ExecutionContext context = OnThreads(threads);
  ResetPeakMemory();
  Row row;
  row.Case = name;
  row.Threads = threads;
  // The dispatch is chosen at compile time. A callable that accepts the context receives the one
  // with the case's thread count. One that takes nothing runs as it is, and any context it uses
  // itself is then not the one built here.
  if constexpr (std::is_invocable_v<F, const ExecutionContext&>)
    row.Seconds = FastestSeconds(repetitions, [&] { f(context); });
  else
    row.Seconds = FastestSeconds(repetitions, f);
  row.PeakBytes = PeakMemoryBytes();
  return row;
}

// ---------------------------------------------------------------- synthesis

void SynthesisCases() {
  PrintHeader("1. Wave synthesis: 256 x 256, 16 frames, 200 waves of size 64..128");
  // Positional aggregate; the first five values match the header: 256 x 256, 16 frames, 200 waves,
  // size 64..128.
  const WaterParameters p{256, 256, 16, 200, 64, 128, 1.0, 2.0, 0, 360};
  const auto waves = NewTexture(p);

  std::vector<std::vector<double>> literal;
  // One run of the plain loops, kept in `literal` as the reference every engine row in this table
  // is compared with.
  Row base = Measure("plain loops", 1, 1, [&] { literal = literal::Synthesis(*waves); });
  base.Ratio = "1.00 (base)";
  Print(base);

  // Only RenderHeightmap is timed: each run gets a new texture (with its
  // raw fields already allocated) outside the clock.
  std::unique_ptr<TWaterTexture> result;
  // Each thread count takes the fastest of five renders. Each render gets a fresh texture, because
  // a second RenderHeightmap on the same texture would not repeat the first's work. `result` keeps
  // the last texture for the comparison that follows.
  auto timeRender = [&](int threads) {
    const ExecutionContext context = OnThreads(threads);
    ResetPeakMemory();
    Row row;
    row.Case = "engine RenderHeightmap";
    row.Threads = threads;
    // Start value for the running minimum; any real timing is smaller.
    row.Seconds = 1e300;
    for (int i = 0; i < 5; ++i) {
      result = NewTexture(p);
      row.Seconds = std::min(row.Seconds, FastestSeconds(1, [&] {
                               Check(result->RenderHeightmap(context).Ok(), "rendering the waves");
                             }));
    }
    row.PeakBytes = PeakMemoryBytes();
    return row;
  };
  Row one = timeRender(1);
  bool identical = true;
  // The comparison is memcmp on the doubles, not a tolerance. Even a last-bit difference from a
  // different summation order on any of the 16 frames fails it.
  for (int f = 0; f < p.Frames; ++f)
    identical = identical && std::memcmp(result->Frame[std::size_t(f)].RawData->data(),
                                         literal[std::size_t(f)].data(),
                                         literal[std::size_t(f)].size() * sizeof(double)) == 0;
  Check(identical, "synthesis equals the plain loops bit for bit");
  one.Ratio = Times(base.Seconds, one.Seconds);
  one.Note = "bit-identical to the plain loops";
  Print(one);

  // `identical` is carried over from the one-thread check. Had that check failed, Check would
  // already have exited, so this verifies the two-thread frames on their own.
  Row two = timeRender(2);
  for (int f = 0; f < p.Frames; ++f)
    identical = identical && std::memcmp(result->Frame[std::size_t(f)].RawData->data(),
                                         literal[std::size_t(f)].data(),
                                         literal[std::size_t(f)].size() * sizeof(double)) == 0;
  Check(identical, "synthesis on 2 threads equals the plain loops bit for bit");
  two.Ratio = Times(base.Seconds, two.Seconds);
  two.Note = "bit-identical; " + Times(one.Seconds, two.Seconds) + " of 1 thread";
  Print(two);
}

// ------------------------------------------------------------------ filters

const char* MethodName(int w, int h, int radius, DiscKernel kernel) {
  // Names the method the engine itself would pick for this size, radius and kernel, so the notes
  // show which path the texture filter took.
  return ChooseDiscFilterMethod(w, h, radius, kernel) == DiscFilterMethod::kFft ? "FFT" : "direct";
}

// Largest filtered height of a field; it turns the worst FFT difference into a fraction of the
// frame's height range.
double Largest(const HeightField& f) { return *std::max_element(f.begin(), f.end()); }

void FilterCases() {
  PrintHeader("2. Filters: 256 x 256 x 8 frames (default waves)");
  const WaterParameters p{256, 256, 8, 50, 32, 64, 1.0, 2.0, 0, 360};
  auto t = Synthesised(p);
  const HeightField& raw0 = *t->Frame[0].RawData;
  const int w = p.Width, h = p.Height, frames = p.Frames;

  struct Kernel {
    const char* name;
    DiscKernel kernel;
    // The plain-loops filter for this kernel: field, width, height, radius in; filtered field out.
    std::vector<double> (*literal)(const std::vector<double>&, int, int, int);
  };
  const Kernel kernels[] = {{"BlurGauss", DiscKernel::kGauss, literal::BlurGauss},
                            {"BlurAV", DiscKernel::kAverage, literal::BlurAV}};

  for (const Kernel& k : kernels) {
    const std::string name = k.name;
    auto textureFilter = [&](int radius) {
      // t and k are captured by reference and the radius by value. The returned callable takes the
      // context, so Measure hands it the one with the row's thread count.
      return [&t, &k, radius](const ExecutionContext& context) {
        Check(bool(k.kernel == DiscKernel::kGauss ? t->BlurGauss(radius, context) : t->BlurAV(radius, context)),
              "texture filter");
      };
    };

    // Radius 100: the plain loops take half a minute per frame, so they are
    // timed on a 128 x 64 part of frame 0 (their work per texel does not
    // depend on the field's size) and the figure scaled to 8 whole frames.
    const int partW = 128, partH = 64;
    HeightField part(std::size_t(partW) * partH);
    // Copies the top-left 128 x 64 texels of frame 0 row by row: source rows have stride w = 256,
    // destination rows stride 128.
    for (int y = 0; y < partH; ++y)
      std::copy_n(raw0.begin() + std::ptrdiff_t(y) * w, partW, part.begin() + std::ptrdiff_t(y) * partW);
    // Scales the part's time up to the whole job: 256 * 256 * 8 / (128 * 64) = 524288 / 8192 = 64.
    const double scale = double(w) * h * frames / (double(partW) * partH);
    HeightField literalPart;
    Row base = Measure(name + " r100 plain loops (128x64, scaled)", 1, 1,
                       [&] { literalPart = k.literal(part, partW, partH, 100); });
    base.Seconds *= scale;
    base.Ratio = "1.00 (base)";
    base.Note = "timed on 128 x 64 texels, x" + Fixed(scale, 0) + " for 8 frames of 256 x 256";
    Print(base);

    HeightField literal100;
    // The direct method runs on the whole of frame 0 once. Its result, literal100, is the
    // reference for the FFT rows' accuracy, and its time times 8 stands for all frames.
    Row direct = Measure(name + " r100 direct method (1 frame, x8)", 1, 1,
                         [&] { literal100 = DiscFilterDirect(raw0, w, h, 100, k.kernel); });
    // Bit-identity with the plain loops is checked only on the 128 x 64 part, where the plain
    // loops' result exists.
    Check(DiscFilterDirect(part, partW, partH, 100, k.kernel) == literalPart,
          "direct method == plain loops");
    direct.Seconds *= frames;
    direct.Ratio = Times(base.Seconds, direct.Seconds);
    direct.Note = "time of 1 frame x 8; bit-identical to the plain loops (checked on 128 x 64)";
    Print(direct);

    // Indexed by thread count (1 or 2), so slot 0 is never written. Slot 1 is filled before the
    // two-thread row reads it.
    double fft100[3] = {0, 0, 0};
    for (int threads : {1, 2}) {
      Row fft = Measure(name + "(100), texture", threads, 5, textureFilter(100));
      fft100[threads] = fft.Seconds;
      fft.Ratio = Times(base.Seconds, fft.Seconds);
      // The texture's frame 0 after the last of the five timed runs is compared with the direct
      // result, and the worst absolute difference is kept.
      const HeightField& got = *t->Frame[0].Heightmap;
      double worst = 0.0;
      for (std::size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, std::fabs(got[i] - literal100[i]));
      // A negative minimum height after filtering ends the run here, before anything is printed.
      Check(t->MinHeight >= 0.0, "filtered heights are never negative");
      char accuracy[160];
      std::snprintf(accuracy, sizeof accuracy, "max |FFT - direct| / MaxHeight %.1e, MinHeight %.4f",
                    worst / Largest(literal100), t->MinHeight);
      fft.Note = std::string(MethodName(w, h, 100, k.kernel)) + "; " + accuracy;
      if (threads == 2) fft.Note += "; " + Times(fft100[1], fft.Seconds) + " of 1 thread";
      Print(fft);
    }

    std::vector<HeightField> literal4(static_cast<std::size_t>(frames));
    Row base4 = Measure(name + " r4 plain loops", 1, 1, [&] {
      for (int f = 0; f < frames; ++f)
        literal4[std::size_t(f)] = k.literal(*t->Frame[std::size_t(f)].RawData, w, h, 4);
    });
    base4.Ratio = "1.00 (base)";
    Print(base4);
    for (int threads : {1, 2}) {
      Row small = Measure(name + "(4), texture", threads, 5, textureFilter(4));
      double worst = 0.0;
      for (int f = 0; f < frames; ++f) {
        const HeightField& got = *t->Frame[std::size_t(f)].Heightmap;
        const HeightField& want = literal4[std::size_t(f)];
        for (std::size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::fabs(got[i] - want[i]));
      }
      // The tolerance depends on the method the engine picks for radius 4. The direct method must
      // match the plain loops exactly (worst == 0). The FFT method may differ by up to 1e-12 of
      // MaxHeight.
      const bool direct4 = ChooseDiscFilterMethod(w, h, 4, k.kernel) == DiscFilterMethod::kDirect;
      Check(direct4 ? worst == 0.0 : worst <= 1e-12 * t->MaxHeight, "radius 4 equals the plain loops");
      small.Ratio = Times(base4.Seconds, small.Seconds);
      small.Note = std::string(MethodName(w, h, 4, k.kernel)) +
                   (direct4 ? ", bit-identical" : "") + "; r100 takes " +
                   Fixed(fft100[threads] / small.Seconds, 2) + "x the time of r4";
      Print(small);
    }
  }
}

// The cost estimate's constant: FFT seconds per texel and log2(texels),
// divided by direct seconds per tap and texel, for several sizes.
void CalibrationCases() {
  PrintHeader("2b. Cost estimate: c = (FFT time / (texels log2 texels)) / (direct time / (taps texels))");
  // The square sizes double from 64 to 1024; the non-square and odd sizes (300 x 200, 257 x 263,
  // 1000 x 1000) are in the list too.
  const struct { int w, h; } sizes[] = {{64, 64}, {128, 128}, {256, 256}, {512, 512},
                                         {1024, 1024}, {300, 200}, {257, 263}, {1000, 1000}};
  const int radius = 8;
  // The direct filter's taps per texel for Gauss radius 8, the unit the constant c is expressed
  // in.
  const double taps = double(DiscTapCount(DiscKernel::kGauss, radius));
  PrintNote("direct: Gauss radius " + std::to_string(radius) + ", " + Fixed(taps, 0) + " taps");
  double smallest = 1e300, largest = 0.0;
  for (const auto& s : sizes) {
    const WaterParameters p{s.w, s.h, 1, 20, 16, 32, 1.0, 2.0, 0, 360};
    auto t = Synthesised(p);
    const HeightField& raw = *t->Frame[0].RawData;
    const double texels = double(s.w) * double(s.h);
    const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
    // Small sizes run many times per timing, so that each timing is long
    // enough to mean something.
    const int inner = std::max(1, int(2e7 / (taps * texels)));
    const std::string each = inner > 1 ? " (per run of " + std::to_string(inner) + ")" : "";

    Row direct = Measure(size + " direct, Gauss r8" + each, 1, 5, [&] {
      for (int i = 0; i < inner; ++i) DiscFilterDirect(raw, s.w, s.h, radius, DiscKernel::kGauss);
    });
    // The plan is built outside the clock, so the FFT row measures only Apply on an already
    // prepared plan.
    const DiscFilterPlan plan(s.w, s.h, radius, DiscKernel::kGauss, DiscFilterMethod::kFft);
    Row fft = Measure(size + " FFT, one frame of a prepared plan" + each, 1, 5, [&] {
      for (int i = 0; i < inner; ++i) plan.Apply(raw);
    });
    direct.Seconds /= inner;
    fft.Seconds /= inner;
    const double perTap = direct.Seconds / (taps * texels);
    // c compares the FFT's cost per texel and log2(texels) with the direct method's cost per tap
    // and texel. The break-even tap count is c * log2(texels): at 256 x 256, log2 is 16, so c = 2
    // means FFT wins above 32 taps.
    const double c = fft.Seconds / (texels * std::log2(texels)) / perTap;
    smallest = std::min(smallest, c);
    largest = std::max(largest, c);
    direct.Note = Fixed(perTap * 1e9, 3) + " ns per tap and texel";
    fft.Note = "c = " + Fixed(c, 2) + " (break-even at " + Fixed(c * std::log2(texels), 0) + " taps)";
    Print(direct);
    Print(fft);
  }
  // The printed range of measured c can be set beside the constant the engine's method choice
  // uses.
  PrintNote("measured c from " + Fixed(smallest, 2) + " to " + Fixed(largest, 2) +
            "; constant in use: kFftCostInTapsPerLog2Texels = " +
            Fixed(kFftCostInTapsPerLog2Texels, 2));
}

// ------------------------------------------------------- certified FFT path

// What the exactness of the FFT path costs: the filter with its bound and
// the settled ranges (against the bare correlation of the same frames), and
// each shading after the FFT method (which checks every pixel against the
// bound and sums the few in doubt directly) against the same shading of the
// same heights without the check.
void CertifiedCases() {
  PrintHeader("2c. Certified FFT path: 256 x 256 x 8, Gaussian filter");
  const struct {
    const char* name;
    WaterParameters p;
  } fields[] = {{"dense", {256, 256, 8, 50, 32, 64, 1.0, 2.0, 0, 360}},
                {"sparse", {256, 256, 8, 4, 8, 16, 1.0, 2.0, 0, 360}}};
  for (const auto& f : fields) {
    const std::string name = f.name;
    auto t = Synthesised(f.p);
    for (int radius : {20, 100}) {
      const std::string r = " r" + std::to_string(radius);
      const DiscFilterPlan plan(f.p.Width, f.p.Height, radius, DiscKernel::kGauss, DiscFilterMethod::kFft);
      // The base row's correlation uses a kernel whose every row is zero except a 1 at position 0
      // of row 0. Each frame is correlated with a callback that discards the rows, so only the
      // transform work itself is timed.
      const FftCircularCorrelation bare(f.p.Width, f.p.Height, [&](int row, double* values) {
        std::fill(values, values + f.p.Width, 0.0);
        values[0] = row == 0 ? 1.0 : 0.0;
      });
      Row base = Measure(name + r + " bare correlation of 8 frames", 1, 7, [&] {
        for (const TFrame& frame : t->Frame) bare.Correlate(frame.RawData->data(), [](const double*, int, int) {});
      });
      base.Ratio = "1.00 (base)";
      Print(base);
      // Same frames, same FFT size, plus what the engine adds: the error bound and the settled
      // ranges. The ratio shows the cost of those extras.
      Row filter = Measure(name + r + " BlurWithMethod FFT (bound, settled ranges)", 1, 7, [&] {
        Check(bool(t->BlurWithMethod(DiscKernel::kGauss, radius, DiscFilterMethod::kFft, ExecutionContext{})),
              "FFT filter");
      });
      filter.Ratio = Fixed(filter.Seconds / base.Seconds, 2) + "x the time";
      // The plan's error bound on frame 0's raw heights, relative to MaxHeight and printed in
      // units of 1e-12.
      filter.Note = "bound " + Fixed(plan.ErrorBound(*t->Frame[0].RawData) / t->MaxHeight * 1e12, 2) +
                    "e-12 of MaxHeight";
      Print(filter);
    }
    // The shadings after the FFT method, each against itself without the
    // check (the frames' certificates set aside): what the check costs.
    TImage picture(129, 129, 1);
    const struct {
      const char* name;
      std::function<bool(TWaterTexture&)> draw;
    } shadings[] = {
        {"DrawHeightmap", [](TWaterTexture& x) { return bool(x.DrawHeightmap(1.0, ExecutionContext{})); }},
        {"16-bit samples", [](TWaterTexture& x) { return HeightSamples16(x, 1.0, ExecutionContext{}).Ok(); }},
        {"DrawNormalMap", [](TWaterTexture& x) { return bool(x.DrawNormalMap(1.0, ExecutionContext{})); }},
        {"DrawReflection",
         [](TWaterTexture& x) {
           return bool(x.DrawReflection(1.0, 0.2, 0.2, 4.0, kAmbient, kLight, ExecutionContext{}));
         }},
        {"DrawTexture", [&](TWaterTexture& x) { return bool(x.DrawTexture(1.0, picture, ExecutionContext{})); }},
    };
    const struct {
      const char* name;
      DiscKernel kernel;
      int radius;
    } filters[] = {{"gauss r20", DiscKernel::kGauss, 20}, {"average r100", DiscKernel::kAverage, 100}};
    for (const auto& filter : filters) {
      // Each filter rewrites the heights through the FFT method, and the slope map is rebuilt
      // right after. The shadings that follow then run on this filter's result.
      Check(bool(t->BlurWithMethod(filter.kernel, filter.radius, DiscFilterMethod::kFft, ExecutionContext{})),
            "FFT filter");
      Check(bool(t->RenderDeviationmap(ExecutionContext{})), "slopes");
      // The frames' certificates are saved once per filter. Each shading then runs twice: first
      // with every frame's certificate reset (no per-pixel check), then with the saved ones put
      // back. This order ensures the checked row always sees the FFT filter's certificates.
      std::vector<std::shared_ptr<const HeightCertificate>> certificates;
      for (TFrame& frame : t->Frame) certificates.push_back(frame.Certificate);
      for (const auto& s : shadings) {
        for (TFrame& frame : t->Frame) frame.Certificate.reset();
        Row plain = Measure(name + " " + filter.name + " " + s.name + " unchecked", 1, 7,
                            [&] { Check(s.draw(*t), s.name); });
        plain.Ratio = "1.00 (base)";
        Print(plain);
        for (std::size_t i = 0; i < certificates.size(); ++i) t->Frame[i].Certificate = certificates[i];
        Row checked = Measure(name + " " + filter.name + " " + s.name + " checked", 1, 7,
                              [&] { Check(s.draw(*t), s.name); });
        checked.Ratio = Fixed(checked.Seconds / plain.Seconds, 2) + "x the time";
        Print(checked);
      }
    }
  }
}

// ------------------------------------------------- slope map, shading, export

void ShadingCases() {
  PrintHeader("3. Slope map, shading, export: 1024 x 1024 x 32 (texel-frames per second in the note)");
  // 1024 x 1024 x 32 gives 33554432 texel-frames, so one 4-byte image is 128 MiB.
  const WaterParameters p{1024, 1024, 32, 50, 32, 64, 1.0, 2.0, 0, 360};
  auto t = Synthesised(p);
  Check(bool(t->BlurGauss(4, ExecutionContext{})), "blur");
  const std::size_t texels = std::size_t(p.Width) * std::size_t(p.Height) * std::size_t(p.Frames);
  auto rate = [&](double seconds) {
    // Throughput in millions of texel-frames per second: 33554432 texel-frames in 0.5 s prints
    // 67.1.
    return Fixed(double(texels) / seconds / 1e6, 1) + " M texel-frames/s";
  };

  // What moving the bytes alone costs: the passes cannot be faster.
  std::vector<std::uint32_t> from(texels, 1u), to(texels);
  // Copies 128 MiB between two arrays whose pages were already touched when they were filled, so
  // no page faults are timed.
  Row copy = Measure("memcpy of the image's bytes (4 B per texel)", 1, 3,
                     [&] { std::memcpy(to.data(), from.data(), texels * 4); });
  copy.Ratio = "1.00 (base)";
  copy.Note = rate(copy.Seconds);
  Print(copy);
  // Swapping with empty vectors frees both 128 MiB arrays before the following rows, whose peaks
  // would otherwise include them.
  std::vector<std::uint32_t>().swap(from);
  std::vector<std::uint32_t>().swap(to);
  // Every pass writes into memory it has just allocated; the first touch of
  // a page costs the kernel's page fault, which is what this measures.
  Row touch = Measure("first touch of 4 B per texel (new zero-filled array)", 1, 3, [&] {
    // Value-initialising the vector writes every element, so each page is faulted in. The read of
    // one element gives the array a use after it is made.
    std::vector<std::uint32_t> fresh(texels);
    if (fresh[texels / 2] != 0) std::abort();
  });
  touch.Ratio = Fixed(touch.Seconds / copy.Seconds, 1) + "x memcpy";
  touch.Note = rate(touch.Seconds) + "; the slope map touches 16 B, the image 4 B per texel";
  Print(touch);

  struct Pass {
    const char* name;
    std::function<void(const ExecutionContext&)> run;
  };
  // The ratios in this table are against the memcpy row, the lower limit for any pass that writes
  // 4 B per texel.
  const Pass passes[] = {
      {"RenderDeviationmap (largest slope)",
       [&](const ExecutionContext& c) { Check(bool(t->RenderDeviationmap(c)), "slopes"); }},
      {"DrawHeightmap(1.0)", [&](const ExecutionContext& c) { Check(bool(t->DrawHeightmap(1.0, c)), "heightmap"); }},
      {"DrawReflection (Textur, dialog defaults)",
       [&](const ExecutionContext& c) {
         Check(bool(t->DrawReflection(1.0, 0.20000000298023224, 0.20000000298023224, 4.0, kAmbient,
                                      kLight, c)),
               "reflection");
       }},
  };
  for (const Pass& pass : passes) {
    double single = 0.0;
    for (int threads : {1, 2}) {
      // Two runs per thread count. The slope map and the shadings rewrite their outputs on every
      // run, so each repetition does the same work.
      Row row = Measure(pass.name, threads, 2, pass.run);
      row.Ratio = Fixed(row.Seconds / copy.Seconds, 1) + "x memcpy";
      row.Note = rate(row.Seconds);
      if (threads == 1) single = row.Seconds;
      else row.Note += "; " + Times(single, row.Seconds) + " of 1 thread";
      Print(row);
    }
  }

  // A fixed directory under the system's temporary path; it and every file in it are removed at
  // the end of the table.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vundral_bench_export";
  std::filesystem::create_directories(dir);
  double single = 0.0;
  for (int threads : {1, 2}) {
    // Writes 32 files with the given prefix, one per frame, and times one run per thread count.
    Row row = Measure("SaveFrames (32 PNG files)", threads, 1, [&](const ExecutionContext& c) {
      Check(bool(t->SaveFrames((dir / "frame_").string(), c)), "SaveFrames");
    });
    row.Note = rate(row.Seconds);
    if (threads == 1) single = row.Seconds;
    else row.Note += "; " + Times(single, row.Seconds) + " of 1 thread";
    Print(row);
  }
  // The strip lays the 32 frames of 1024 x 1024 side by side: 32768 x 1024 pixels at 4 B, another
  // 128 MiB on top of the fields.
  Row strip = Measure("SaveStrip (one PNG of 32768 x 1024)", 1, 1,
                      [&] { Check(bool(t->SaveStrip((dir / "strip").string(), ExecutionContext{})), "SaveStrip"); });
  strip.Note = rate(strip.Seconds) + "; the strip itself is another 128 MiB";
  Print(strip);
  std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------- motion vectors

// What an export's motion vectors cost beside the texture's own steps: the
// waves added once more into two fields, those filtered as the heights, and
// the encoding; on the direct filter and on the FFT filter, whose vectors
// are certified like its pixels.
void MotionCases() {
  PrintHeader("10. Motion vectors: 512 x 512 x 32, 50 waves of size 32..64, 16-bit PNG form");
  const WaterParameters p{512, 512, 32, 50, 32, 64, 1.0, 2.0, 0, 360};
  const std::size_t texels = std::size_t(p.Width) * std::size_t(p.Height) * std::size_t(p.Frames);
  auto rate = [&](double seconds) { return Fixed(double(texels) / seconds / 1e6, 1) + " M texel-frames/s"; };
  ExportSettings e;
  e.MotionVectors = true;
  for (int radius : {4, 20}) {
    const std::string filter = "BlurGauss(" + std::to_string(radius) + ")";
    double single = 0.0;
    for (int threads : {1, 2}) {
      // Each thread count gets its own texture. The heights row builds and blurs a second one
      // inside the clock, so its time is synthesis plus filter. The outer texture is blurred
      // outside the clock to serve as the input of the motion rows.
      auto t = Synthesised(p);
      Row heights = Measure("synthesis and " + filter + " of the heights", threads, 1, [&](const ExecutionContext& c) {
        auto again = Synthesised(p);
        Check(bool(again->BlurGauss(radius, c)), "blur");
      });
      heights.Ratio = "1.00 (base)";
      Print(heights);
      Check(bool(t->BlurGauss(radius, OnThreads(threads))), "blur");
      // The export settings object is shared by both motion rows, so the kind is set right before
      // each Measure.
      e.MotionVectorKind = MotionKind::kSteps;
      Row motion = Measure("MotionVectorFrames (steps) after " + filter, threads, 2, [&](const ExecutionContext& c) {
        Check(MotionVectorFrames(*t, e, c).Ok(), "motion vectors");
      });
      motion.Ratio = Fixed(motion.Seconds / heights.Seconds, 2) + "x the heights";
      motion.Note = rate(motion.Seconds);
      if (threads == 1) single = motion.Seconds;
      else motion.Note += "; " + Times(single, motion.Seconds) + " of 1 thread";
      Print(motion);
      // The fit: the in-between frames and three sweeps of the loop.
      e.MotionVectorKind = MotionKind::kFit;
      Row fit = Measure("MotionVectorFrames (fit) after " + filter, threads, 1, [&](const ExecutionContext& c) {
        Check(MotionVectorFrames(*t, e, c).Ok(), "fitted motion vectors");
      });
      fit.Ratio = Fixed(fit.Seconds / heights.Seconds, 2) + "x the heights";
      fit.Note = rate(fit.Seconds);
      Print(fit);
    }
  }
}

// ------------------------------------------------------------------- memory

std::uint64_t CurrentBytes(const char* key) {
  // Reads one line of this process's status file whose key starts it. stoull skips the spaces
  // after the key and stops at the unit, and the kB figure is turned into bytes. If the key is
  // missing, it returns 0.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stoull(line.substr(std::strlen(key))) * 1024;
  return 0;
}

// Runs in a fresh process: the pipeline's peak is then the process's.
int PipelineMemory(int radius) {
  KeepHeapHonest();
  const WaterParameters p{1024, 1024, 32, 50, 32, 64, 1.0, 2.0, 0, 360};
  const double texelFrames = double(p.Width) * p.Height * p.Frames;
  // Resident bytes before the texture exists; each step reports its peak above this start.
  const double start = double(CurrentBytes("VmRSS:"));
  auto step = [&](const char* name, double bytesPerTexel) {
    // VmHWM is the highest resident size so far, so each step reports the peak up to that point,
    // not the current size.
    const double peak = double(CurrentBytes("VmHWM:"));
    // Expected fields at this step: bytes per texel-frame times 33554432. For example, 8 B gives
    // 256 MiB and 36 B gives 1152 MiB.
    const double fields = bytesPerTexel * texelFrames;
    std::printf("  %-44s peak %8.1f MiB  fields %8.1f MiB  peak above start / fields %.3f\n", name,
                peak / 1048576.0, fields / 1048576.0, (peak - start) / fields);
  };
  std::printf("  Gaussian radius %d (%s), all cores; the process starts at %.1f MiB\n", radius,
              ChooseDiscFilterMethod(p.Width, p.Height, radius, DiscKernel::kGauss) ==
                      DiscFilterMethod::kFft
                  ? "FFT"
                  : "direct",
              start / 1048576.0);
  auto t = Synthesised(p);
  // The per-texel figures add up: 8 raw, +8 filtered = 16, +16 slopes = 32, +4 image = 36.
  step("after synthesis (8 B raw)", 8);
  Check(bool(t->BlurGauss(radius, ExecutionContext{})), "blur");
  step("after BlurGauss (+8 B filtered)", 16);
  Check(bool(t->RenderDeviationmap(ExecutionContext{})), "slope map");
  step("after RenderDeviationmap (+16 B slopes)", 32);
  Check(bool(t->DrawReflection(1.0, 0.2, 0.2, 4.0, kAmbient, kLight, ExecutionContext{})), "reflection");
  step("after DrawReflection (+4 B image)", 36);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // On Linux ru_maxrss is in KiB, hence the factor of 1024 to get bytes.
  const double maxRss = double(usage.ru_maxrss) * 1024.0;
  std::printf("  ru_maxrss %.1f MiB = %.3f x the 36 B per texel and frame (%.1f MiB)\n",
              maxRss / 1048576.0, maxRss / (36.0 * texelFrames), 36.0 * texelFrames / 1048576.0);
  std::printf("  SaveStrip would add the strip: W x F x H x 4 = %.1f MiB\n",
              4.0 * texelFrames / 1048576.0);
  return 0;
}

void MemoryCases(const char* self) {
  PrintHeader("4. Memory: the engine pipeline 1024 x 1024 x 32, Textur mode, in a fresh process");
  for (const char* radius : {"4", "100"}) {
    // stdout is flushed before fork so that buffered output of this process is not written a
    // second time by the child.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      // The child replaces itself with this same program in --pipeline-memory mode, which main
      // routes to PipelineMemory. Its peak is then the pipeline's alone. If exec fails, _exit(127)
      // ends the child without running this process's cleanup, and the Check below fails.
      execl(self, self, "--pipeline-memory", radius, static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "pipeline memory run");
  }
}

// ------------------------------------------------ fresh memory, compression

// The first touch of fresh memory: what a new array costs before anything
// is computed. The allocation layer maps big blocks with huge pages.
void FirstTouchCases() {
  PrintHeader("7. First touch of a fresh 512 MiB array (memset of new memory, GB/s in the note)");
  // 512 << 20 = 536870912 bytes.
  const std::size_t bytes = std::size_t(512) << 20;
  auto touch = [&](bool huge) {
    // The huge-page setting is global to the allocation layer. It is set for this one block and
    // put back to true after the block is freed, whichever setting was tested.
    big_buffer::SetHugePages(huge);
    void* block = big_buffer::Allocate(bytes);
    const auto start = std::chrono::steady_clock::now();
    std::memset(block, 1, bytes);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    big_buffer::Free(block, bytes);
    big_buffer::SetHugePages(true);
    return s;
  };
  double small = 1e300;
  for (bool huge : {false, true}) {
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) runs.push_back(touch(huge));
    std::sort(runs.begin(), runs.end());
    Row row;
    row.Case = huge ? "2 MiB-aligned block, madvise(MADV_HUGEPAGE)" : "same block, 4 KiB pages";
    // runs holds five sorted times, so index 2 is the median.
    row.Seconds = runs[2];
    if (!huge) small = row.Seconds;
    row.Ratio = huge ? Times(small, row.Seconds) : "1.00 (base)";
    row.Note = Fixed(double(bytes) / row.Seconds / 1e9, 2) + " GB/s, median of 5";
    Print(row);
  }
}

// The strip's PNG compression on 1 and 2 threads: same bytes, MB/s of
// pixels (W x F x H x 4) in the note.
void CompressionCases() {
  PrintHeader("8. PNG compression of the strip 16384 x 1024 (1024 x 1024 x 16, Textur), level 5");
  const WaterParameters p{1024, 1024, 16, 50, 32, 64, 1.0, 2.0, 0, 360};
  auto t = Synthesised(p);
  Check(bool(ApplyBlur(*t, BlurKind::kGauss, 4, ExecutionContext{})), "blur");
  Check(bool(ApplyDraw(*t, DrawSettings{}, nullptr, ExecutionContext{})), "draw");
  // The fields are released before saving, so only the drawn image the strip needs is kept.
  t->ReleaseFields();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vundral_bench_strip";
  std::filesystem::create_directories(dir);
  // Pixel bytes of the strip: 1024 * 1024 * 16 * 4 = 64 MiB, the figure the MB/s note is based on.
  const double bytes = double(p.Width) * p.Height * p.Frames * 4;
  double single = 0.0;
  std::string first;
  for (int threads : {1, 2}) {
    Row row = Measure("SaveStrip", threads, 3, [&](const ExecutionContext& c) {
      Check(bool(t->SaveStrip((dir / "strip").string(), c)), "SaveStrip");
    });
    // The whole written file is read back as bytes. The one-thread file becomes the reference, and
    // the two-thread file must equal it byte for byte, not just in decoded pixels.
    std::ifstream in(dir / "strip.png", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (threads == 1) first = file;
    Check(file == first, "the strip's bytes are the same on 1 and 2 threads");
    row.Note = Fixed(bytes / row.Seconds / 1e6, 0) + " MB/s of pixels; file " + Mib(file.size()) + " MiB";
    if (threads == 1) {
      single = row.Seconds;
      row.Ratio = "1.00 (base)";
    } else {
      row.Ratio = Times(single, row.Seconds);
      row.Note += "; byte-identical to 1 thread";
    }
    Print(row);
  }
  std::filesystem::remove_all(dir);
}

// ------------------------------------------------------------ end to end

std::string g_baselineCli;  // --baseline-cli PATH: the tool of an earlier build

// The wall-clock seconds of a whole process, started with posix_spawn as a
// shell starts it: a fork would first copy this process's page tables, which
// adds several milliseconds to every run here.
double TimeProcess(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // argv points into the strings of args, which outlive the spawn; the const_cast is for
  // posix_spawn's signature only.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only the child's stdout goes to /dev/null; its stderr stays this terminal's.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  // argv[0] is used as the path itself, with no PATH search, so callers pass a full path. The
  // timer starts before the spawn, so process start-up is part of the figure.
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  Check(spawned == 0, "start of " + args[0]);
  int status = 0;
  waitpid(child, &status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A child that fails or exits non-zero ends the benchmark instead of producing a time.
  Check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "run of " + args[0]);
  return seconds;
}

// The peak resident bytes of a whole process. A spawned child reports this
// process's peak as its own (it shares the memory until it runs the
// program), a forked one only what this process holds now, which is little.
std::uint64_t PeakOfProcess(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // The child's stdout goes to /dev/null, as in TimeProcess. If that fails, the child exits with
    // 126 and the Check below reports the run as failed.
    if (!freopen("/dev/null", "w", stdout)) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 returns the finished child's resource use, whose ru_maxrss is its resident peak in KiB.
  wait4(child, &status, 0, &usage);
  Check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "run of " + args[0]);
  return std::uint64_t(usage.ru_maxrss) * 1024;
}

// Takes v by value and sorts the copy. For odd sizes (every call here passes 3 or 5) it returns
// the true middle; for even sizes it would return the upper middle.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::vector<std::uint8_t> DecodedPixels(const std::string& path) {
  auto loaded = LoadImage(path);
  Check(bool(loaded), "decode " + path);
  const TPixmap& frame = loaded.Value()->Frame(0);
  // Only frame 0's decoded bytes are returned; two outputs compare equal when those pixels match,
  // whatever their compression.
  return std::vector<std::uint8_t>(frame.Data(), frame.Data() + frame.ByteSize());
}

// The animated previews' cost: the 1024 x 1024 x 32 grid export with each
// preview against the same export without one (target: at most 2x its time),
// runs alternating so that the machine's load falls on all of them alike.
void PreviewCases(const std::string& cli, const std::filesystem::path& dir) {
  const std::vector<std::string> grid = {"--width", "1024", "--height", "1024", "--frames", "32", "--waves",
                                         "400",     "--blur", "gauss",  "--radius", "4",       "--mode",
                                         "texture", "--layout", "grid"};
  // The empty first entry stands for the export without a preview; `*previews[p]` is false only
  // for it.
  const char* const previews[] = {"", "webp", "gif"};
  std::vector<double> seconds[3];
  // The outer loop is over runs and the inner over kinds, so the three variants take turns: none,
  // webp, gif, none, and so on.
  for (int run = 0; run < 5; ++run) {
    for (int p = 0; p < 3; ++p) {
      std::vector<std::string> args{cli};
      args.insert(args.end(), grid.begin(), grid.end());
      if (*previews[p]) args.insert(args.end(), {"--preview", previews[p]});
      args.insert(args.end(), {"-q", "-o", (dir / "preview.png").string()});
      seconds[p].push_back(TimeProcess(args));
    }
  }
  // Each variant's median is compared with the median of the runs without a preview.
  const double base = Median(seconds[0]);
  for (int p = 0; p < 3; ++p) {
    Row row;
    row.Case = *previews[p] ? std::string("  the same with --preview ") + previews[p]
                            : std::string("vundral-cli 1024x1024x32 --waves 400 gauss r4 texture (grid)");
    row.Threads = ExecutionContext().ThreadCount();
    row.Seconds = Median(seconds[p]);
    row.Ratio = *previews[p] ? Fixed(row.Seconds / base, 2) + "x the time" : "1.00 (base)";
    row.Note = *previews[p] ? "target: at most 2x the export without a preview" : "no preview";
    Print(row);
  }
}

void EndToEndCases(const std::string& self) {
  PrintHeader("9. End to end, whole processes (median of 5 runs, alternating): vundral-cli against the " +
              std::string(g_baselineCli.empty() ? "literal implementation" : "earlier tool and the literal implementation"));
  // The tool is looked for two directory levels above the benchmark's executable, under app: a
  // benchmark at /x/bench/vundral_bench gives /x/app/vundral-cli.
  const std::string cli =
      (std::filesystem::path(self).parent_path().parent_path() / "app" / "vundral-cli").string();
  Check(std::filesystem::exists(cli), "vundral-cli is built next to the benchmark (" + cli + ")");
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vundral_bench_e2e";
  std::filesystem::create_directories(dir);
  struct Case {
    std::string name;
    std::vector<std::string> args;
    WaterParameters water;
    BlurKind blur;
    int radius;
    bool literal;  // also against the literal implementation
  };
  const Case cases[] = {
      {"1024x1024x16 gauss r4 texture (strip)",
       {"--width", "1024", "--height", "1024", "--frames", "16", "--blur", "gauss", "--radius", "4", "--mode", "texture"},
       {1024, 1024, 16, 50, 32, 64, 1.0, 2.0, 0, 360}, BlurKind::kGauss, 4, false},
      {"default texture (128x128x8, no filter, strip)", {}, WaterParameters{}, BlurKind::kNone, 4, true},
      {"512x512x16 gauss r8 texture (strip)",
       {"--width", "512", "--height", "512", "--frames", "16", "--blur", "gauss", "--radius", "8", "--mode", "texture"},
       {512, 512, 16, 50, 32, 64, 1.0, 2.0, 0, 360}, BlurKind::kGauss, 8, true},
  };
  for (const Case& c : cases) {
    // Builds one command line: the program, the case's options, quiet mode and the output path.
    // The same options serve the tool under test and the baseline tool.
    auto command = [&](const std::string& program, const std::string& out) {
      std::vector<std::string> args{program};
      args.insert(args.end(), c.args.begin(), c.args.end());
      args.insert(args.end(), {"-q", "-o", out});
      return args;
    };
    const std::string mine = (dir / "mine.png").string();
    const std::string earlier = (dir / "earlier.png").string();
    std::vector<double> now, before;
    // The tool under test and the baseline tool alternate within each of the five rounds, so load
    // changes fall on both.
    for (int i = 0; i < 5; ++i) {
      now.push_back(TimeProcess(command(cli, mine)));
      if (!g_baselineCli.empty()) before.push_back(TimeProcess(command(g_baselineCli, earlier)));
    }
    // The peak comes from one more run in a forked child, apart from the five timed runs.
    const std::uint64_t nowPeak = PeakOfProcess(command(cli, mine));
    const std::uint64_t beforePeak = g_baselineCli.empty() ? 0 : PeakOfProcess(command(g_baselineCli, earlier));
    Row row;
    row.Case = "vundral-cli " + c.name;
    row.Threads = ExecutionContext().ThreadCount();
    row.Seconds = Median(now);
    row.PeakBytes = nowPeak;
    if (!g_baselineCli.empty()) {
      // The two outputs are compared after decoding, so different compression still passes as long
      // as frame 0's pixels agree.
      Check(DecodedPixels(mine) == DecodedPixels(earlier), "the same pixels as the earlier tool");
      Row base;
      base.Case = "  earlier tool, same options";
      base.Threads = ExecutionContext().ThreadCount();
      base.Seconds = Median(before);
      base.PeakBytes = beforePeak;
      base.Ratio = "1.00 (base)";
      Print(base);
      row.Ratio = Times(base.Seconds, row.Seconds);
      row.Note = "against the earlier tool; same pixels";
    }
    if (c.literal) {
      // A process of its own, like the tool: its start and its fresh memory
      // count on both sides.
      const std::string literalOut = (dir / "literal.png").string();
      // The literal process gets only width, height and frame count from c.water. main fills every
      // other parameter with the WaterParameters defaults before it runs the pipeline.
      const std::vector<std::string> literalCommand = {
          self,
          "--literal-pipeline",
          std::to_string(c.water.Width),
          std::to_string(c.water.Height),
          std::to_string(c.water.Frames),
          c.blur == BlurKind::kGauss ? "gauss" : "none",
          std::to_string(c.radius),
          literalOut};
      std::vector<double> literal;
      for (int i = 0; i < 3; ++i) literal.push_back(TimeProcess(literalCommand));
      // One further run of the literal process for its peak, as with the tool.
      const std::uint64_t literalPeak = PeakOfProcess(literalCommand);
      Check(DecodedPixels(mine) == DecodedPixels(literalOut), "the same pixels as the literal implementation");
      Row base;
      base.Case = "  literal implementation (1 thread, libpng level 5)";
      base.Seconds = Median(literal);
      base.PeakBytes = literalPeak;
      base.Ratio = "1.00 (base)";
      base.Note = "median of 3 processes";
      Print(base);
      // Also run in this process, where it starts nothing and, after the
      // first run, finds its memory already mapped: the strictest base.
      std::vector<double> warm;
      for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // The in-process calls pass c.water in full and write to the same output file as the
        // literal process.
        Check(literal::RunTexturePipeline(c.water, c.blur, c.radius, literalOut), "literal pipeline");
        warm.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      }
      Row inProcess;
      inProcess.Case = "  the same, called in this process";
      inProcess.Seconds = Median(warm);
      inProcess.Note = "median of 3 calls";
      Print(inProcess);
      // Without a baseline tool the row's Ratio is still empty here, and the ratio against the
      // literal process fills it. The note keeps both comparisons either way.
      const std::string ratio = Times(base.Seconds, row.Seconds);
      row.Note += (row.Note.empty() ? "" : "; ") + ratio + " the literal implementation's speed (" +
                  Times(inProcess.Seconds, row.Seconds) + " its calls in this process); same pixels";
      if (row.Ratio.empty()) row.Ratio = ratio;
    }
    Print(row);
  }
  PreviewCases(cli, dir);
  std::filesystem::remove_all(dir);
}

// --------------------------------------------------------------- progress

// The longest wait between two progress reports of one long step.
void ProgressCases() {
  PrintHeader("6. Progress: longest wait between two reports (target: at most 250 ms)");
  struct Case {
    std::string name;
    WaterParameters p;
    int radius;
  };
  const Case cases[] = {
      {"BlurGauss(100) 1024 x 1024 x 32", {1024, 1024, 32, 50, 32, 64, 1.0, 2.0, 0, 360}, 100},
      {"BlurGauss(100) 4096 x 4096 x 2", {4096, 4096, 2, 50, 32, 64, 1.0, 2.0, 0, 360}, 100},
      {"BlurGauss(4) 4096 x 4096 x 2", {4096, 4096, 2, 50, 32, 64, 1.0, 2.0, 0, 360}, 4},
  };
  for (const Case& c : cases) {
    auto t = Synthesised(c.p);
    // The callback is called from the filter, so it updates reports, last and longest, which this
    // loop keeps per case.
    int reports = 0;
    auto last = std::chrono::steady_clock::now();
    double longest = 0.0;
    // The case's context carries two threads and the progress callback. The measured lambda takes
    // no context, so this one, not the one Measure builds, is what the filter runs with.
    ExecutionContext context = OnThreads(2);
    context.OnProgress = [&](double) {
      const auto now = std::chrono::steady_clock::now();
      longest = std::max(longest, std::chrono::duration<double>(now - last).count());
      last = now;
      ++reports;
    };
    Row row = Measure(c.name, 2, 1, [&] {
      // last is reset inside the clock, so the wait before the first report is counted from the
      // start of the filter.
      last = std::chrono::steady_clock::now();
      Check(bool(t->BlurGauss(c.radius, context)), "blur");
    });
    // longest is in seconds; multiplied by 1000 it prints as whole milliseconds.
    row.Note = std::to_string(reports) + " reports, longest wait " + Fixed(longest * 1000, 0) + " ms";
    Print(row);
  }
}

}  // namespace
}  // namespace vundral::bench

int main(int argc, char** argv) {
  using namespace vundral::bench;
  // The helper mode used by MemoryCases: one pipeline at the given radius in this fresh process,
  // with no tables.
  if (argc == 3 && std::string(argv[1]) == "--pipeline-memory")
    return PipelineMemory(std::atoi(argv[2]));
  // "--literal-pipeline W H F none|gauss RADIUS OUT": one run of the literal
  // implementation, as a process of its own for the end-to-end table.
  if (argc == 8 && std::string(argv[1]) == "--literal-pipeline") {
    // Only width, height and frame count come from the command line; the other parameters keep the
    // defaults of WaterParameters.
    vundral::WaterParameters p;
    p.Width = std::atoi(argv[2]);
    p.Height = std::atoi(argv[3]);
    p.Frames = std::atoi(argv[4]);
    const auto blur = std::string(argv[5]) == "gauss" ? vundral::BlurKind::kGauss : vundral::BlurKind::kNone;
    // Exits 0 when the literal pipeline reports success, otherwise 1; TimeProcess and
    // PeakOfProcess treat 1 as a failed run.
    return vundral::literal::RunTexturePipeline(p, blur, std::atoi(argv[6]), argv[7]) ? 0 : 1;
  }
  // "--baseline-cli PATH" (first) adds the tool of an earlier build to the
  // end-to-end table.
  if (argc >= 3 && std::string(argv[1]) == "--baseline-cli") {
    g_baselineCli = argv[2];
    // Drops the two options while keeping the program name in front. argv[2] gets the name and
    // argv moves up two places, so "bench --baseline-cli P --only filters" becomes "bench --only
    // filters" with argc 3.
    argv[2] = argv[0];
    argv += 2;
    argc -= 2;
  }

  // The zeros are printed if getloadavg cannot read the load.
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("vundral_bench: %ld cores, load average %.2f when started; times are the fastest of "
              "the runs, ratios against the case's base\n",
              sysconf(_SC_NPROCESSORS_ONLN), load[0]);
  // The absolute path of this executable; MemoryCases uses it to exec itself, and EndToEndCases to
  // find the tool and start the literal process.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();

  // "--only NAME" runs one table: synthesis, filters, calibration, shading,
  // memory or progress.
  const std::string only = argc == 3 && std::string(argv[1]) == "--only" ? argv[2] : "";
  // An empty `only` runs every table. A name that matches none of those below runs no table, yet
  // still prints the opening line and exits 0.
  auto wanted = [&](const char* name) { return only.empty() || only == name; };
  if (wanted("synthesis")) SynthesisCases();
  if (wanted("filters")) FilterCases();
  if (wanted("calibration")) CalibrationCases();
  if (wanted("certified")) CertifiedCases();
  if (wanted("shading")) ShadingCases();
  if (wanted("memory")) MemoryCases(self.c_str());
  if (wanted("progress")) ProgressCases();
  if (wanted("touch")) FirstTouchCases();
  if (wanted("compression")) CompressionCases();
  if (wanted("end-to-end")) EndToEndCases(self);
  if (wanted("live")) LiveCases();
  if (wanted("cancel")) CancelCases();
  if (wanted("two-jobs")) TwoJobsCases();
  if (wanted("motion")) MotionCases();
  if (wanted("ocean")) OceanCases(self);
  // The tables run in the order listed here, not in the order of their numbered headers.
  if (wanted("ocean-certificate")) OceanCertificateCases();
  return 0;
}
