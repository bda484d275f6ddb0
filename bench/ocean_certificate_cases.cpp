// What the ocean's certificate costs at 1024 x 1024 x 32 with the defaults:
// each output made from the certified frames against the same frames without
// their certificates (the transform's heights written unchecked), with how
// many texels were in doubt and summed directly.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "bench_support.h"
#include "engine/height_certificate.h"
#include "engine/height_samples.h"
#include "engine/ocean.h"
#include "engine/ocean_certificate.h"
#include "engine/pipeline.h"
#include "engine/random_source.h"
#include "engine/shading.h"
#include "engine/water_texture.h"

namespace vundral::bench {
namespace {

// Wall-clock seconds of the fastest of `times` runs.
double Best(const std::function<void()>& run, int times) {
  double best = 1e300;
  for (int i = 0; i < times; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Texels summed directly and calls, over every frame's certificate.
struct Summed {
  std::int64_t Texels = 0, Calls = 0;
};
// Adds the counters of every frame whose certificate source is one of the two ocean exact kinds;
// frames without a certificate add nothing. The counters grow with use, so callers take
// differences.
Summed SummedOf(const TWaterTexture& t) {
  Summed s;
  for (const TFrame& f : t.Frame) {
    const HeightCertificate* c = f.CertificateOfHeights();
    if (c == nullptr) continue;
    if (const auto* raw = dynamic_cast<const OceanExactHeights*>(&c->Source())) {
      s.Texels += raw->Summed();
      s.Calls += raw->Calls();
    }
    if (const auto* filtered = dynamic_cast<const OceanFilteredExactHeights*>(&c->Source())) {
      s.Texels += filtered->Summed();
      s.Calls += filtered->Calls();
    }
  }
  return s;
}

}  // namespace

namespace {

void CertificateTable(int radius) {
  const WaterParameters p{1024, 1024, 32, 1, 1, 1, 0.0, 0.0, 0, 0};
  RandomSource random;
  auto created = TWaterTexture::Create(p, random, ExecutionContext{});
  if (!created) std::exit(1);
  auto certified = std::move(created).Value();
  if (!RenderOcean(*certified, OceanParameters{}, 4660, ExecutionContext{})) std::exit(1);
  // Radius 0 leaves the heights unfiltered, any other radius blurs with that Gaussian; any failure
  // ends the program.
  if (!(radius == 0 ? certified->BlurNone() : certified->BlurGauss(radius, ExecutionContext{})) ||
      !certified->RenderDeviationmap(ExecutionContext{}))
    std::exit(1);
  auto copy = certified->SharingFields();
  if (!copy) std::exit(1);
  auto plain = std::move(copy).Value();
  // The same heights, ranges and ocean, without the certificates.
  OceanSource source = *certified->Ocean;
  // Only the copy of the source is changed, not the certified texture's, which keeps its
  // certificates.
  source.Certificates.clear();
  plain->Ocean = std::make_shared<const OceanSource>(std::move(source));
  // Each frame of the plain texture drops its certificate too, so neither its ocean nor its frames
  // hold one.
  for (TFrame& f : plain->Frame) f.Certificate.reset();
  // The note reads frame 0's certificate; with none the bound shows as 0.
  const HeightCertificate* first = certified->Frame[0].CertificateOfHeights();
  char note[200];
  // The temporary string for the filter name lives to the end of this statement, long enough for
  // snprintf; longer notes are cut at 199 characters.
  std::snprintf(note, sizeof note, "%s: certificate bound %.3g texels, on heights %.3f .. %.3f texels",
                radius == 0 ? "no filter" : ("BlurGauss(" + std::to_string(radius) + ")").c_str(),
                first ? first->Bound() : 0.0, certified->MinHeight, certified->MaxHeight);
  PrintNote(note);
  const DrawSettings litRamp;  // the default: the lit-colour ramp
  DrawSettings heightmap;
  heightmap.Mode = DrawMode::kHeightmap;
  struct Case {
    const char* name;
    std::function<void(const TWaterTexture&)> run;
  };
  // Each case takes the texture as its argument, so one lambda runs on the certified texture and
  // on the plain copy alike.
  const Case cases[] = {
      {"lit ramp (8-bit)",
       [&](const TWaterTexture& t) {
         if (!ShadeNewImage(t, litRamp, nullptr, ExecutionContext{})) std::exit(1);
       }},
      {"heightmap (8-bit)",
       [&](const TWaterTexture& t) {
         if (!ShadeNewImage(t, heightmap, nullptr, ExecutionContext{})) std::exit(1);
       }},
      {"heightmap, 16-bit samples",
       [](const TWaterTexture& t) {
         if (!HeightSamples16(t, 1.0, ExecutionContext{})) std::exit(1);
       }},
      {"heights as floats (OpenEXR)",
       [](const TWaterTexture& t) {
         if (!HeightFloats(t, ExecutionContext{})) std::exit(1);
       }},
  };
  const int threads = ExecutionContext().ThreadCount();
  for (const Case& c : cases) {
    // Counters before and after the three certified runs; their difference divided by 3 gives the
    // per-run figures.
    const Summed before = SummedOf(*certified);
    const double withCertificate = Best([&] { c.run(*certified); }, 3);
    const Summed after = SummedOf(*certified);
    const double without = Best([&] { c.run(*plain); }, 3);
    Row base;
    base.Case = std::string(c.name) + ", unchecked";
    base.Threads = threads;
    base.Seconds = without;
    base.Ratio = "1.00 (base)";
    Print(base);
    Row row;
    row.Case = std::string(c.name) + ", certified";
    row.Threads = threads;
    row.Seconds = withCertificate;
    // Certified over unchecked: 0.060 s against 0.050 s prints "1.20x".
    row.Ratio = Fixed(withCertificate / without, 2) + "x";
    // 33554432 is 1024 × 1024 × 32, every texel of every frame.
    row.Note = std::to_string((after.Texels - before.Texels) / 3) + " of 33554432 texels summed directly, " +
               std::to_string((after.Calls - before.Calls) / 3) + " calls, per run";
    Print(row);
  }
}

}  // namespace

// Two tables: the ocean unfiltered, then blurred with radius 4.
void OceanCertificateCases() {
  PrintHeader("15. The ocean's certificate, 1024 x 1024 x 32, defaults");
  CertificateTable(0);
  CertificateTable(4);
}

}  // namespace vundral::bench
