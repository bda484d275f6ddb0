// Two jobs at once, as the program runs them: a background export on one
// thread and a Werkbank recompute (RecomputeStages of a water change) started
// on another while the export writes, each on a context of 2 threads over
// the one worker pool. The recompute's wall time with the export running
// against its wall time alone, and how many cores the process kept busy
// while both ran (its CPU time over the wall time). Run under
// `taskset -c 0,1` to see two jobs share two cores.
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "engine/export.h"
#include "engine/stages.h"

namespace vundral::bench {
namespace {

using Clock = std::chrono::steady_clock;

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "CHECK FAILED: %s\n", what);
  std::exit(1);
}

// The cores this process may run on (taskset narrows them).
int AllowedCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : int(std::thread::hardware_concurrency());
}

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// User and system CPU seconds of the whole process so far.
double ProcessCpuSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(use.ru_utime) + seconds(use.ru_stime);
}

ExecutionContext OnTwoThreads() {
  ExecutionContext context;
  context.Threads = 2;
  return context;
}

StageSettings Settings(int waves) {
  StageSettings settings;
  WaterParameters& w = settings.Pipeline.Water;
  w.Width = 1024;
  w.Height = 1024;
  w.Frames = 16;
  w.Waves = waves;
  settings.Pipeline.Blur = BlurKind::kGauss;
  settings.Pipeline.Radius = 6;
  settings.Pipeline.Draw.Mode = DrawMode::kNormalMap;
  return settings;
}

// A water change from no kept values: waves, raw heights, filter, shading.
double Recompute(int waves) {
  const auto start = Clock::now();
  auto made = RecomputeStages(Settings(waves), StageValues{}, RecomputeOptions{}, OnTwoThreads());
  Require(made.Ok() && made.Value().Values.Shaded != nullptr, "the recompute made a picture");
  return Since(start);
}

struct Overlap {
  double RecomputeSeconds = 0.0;
  double Cores = 0.0;  // process CPU over wall time while the recompute ran
  bool ExportStillRunning = false;
};

}  // namespace

void TwoJobsCases() {
  PrintHeader("12. Two jobs at once: an export (1024 x 1024 x 16 frames as PNG) and a Werkbank recompute "
              "(1024 x 1024 x 16, Gaussian 6, normal map), 2 threads each");
  StageSettings shown = Settings(300);
  auto made = RecomputeStages(shown, StageValues{}, RecomputeOptions{}, OnTwoThreads());
  Require(made.Ok(), "the texture to export");
  auto texture = TextureOf(*made.Value().Values.Shaded);
  Require(texture.Ok(), "the texture of the values");
  const TWaterTexture& t = *texture.Value();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vundral_bench_two_jobs";
  std::filesystem::create_directories(dir);
  auto exportOnce = [&] {
    auto written = ExportTexture(t, shown.Pipeline.Draw, shown.Pipeline.Draw, ExportSettings{}, nullptr,
                                 (dir / "water").string(), OnTwoThreads());
    Require(written.Ok(), "the export");
  };

  const int runs = 3;
  double exportAlone = 1e300, recomputeAlone = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    exportOnce();
    exportAlone = std::min(exportAlone, Since(start));
    recomputeAlone = std::min(recomputeAlone, Recompute(301 + i % 2));
  }

  // The recompute starts once the export has written for a tenth of its
  // time alone, as a change made while an export runs.
  Overlap best;
  best.RecomputeSeconds = 1e300;
  for (int i = 0; i < runs; ++i) {
    std::atomic<bool> exportDone{false};
    std::thread exporter([&] {
      exportOnce();
      exportDone.store(true);
    });
    std::this_thread::sleep_for(std::chrono::duration<double>(exportAlone / 10.0));
    Overlap o;
    const double cpuBefore = ProcessCpuSeconds();
    o.RecomputeSeconds = Recompute(301 + i % 2);
    o.Cores = (ProcessCpuSeconds() - cpuBefore) / o.RecomputeSeconds;
    o.ExportStillRunning = !exportDone.load();
    exporter.join();
    if (o.RecomputeSeconds < best.RecomputeSeconds) best = o;
  }
  std::filesystem::remove_all(dir);

  Row exportRow;
  exportRow.Case = "export alone";
  exportRow.Threads = 2;
  exportRow.Seconds = exportAlone;
  Print(exportRow);
  Row alone;
  alone.Case = "recompute alone";
  alone.Threads = 2;
  alone.Seconds = recomputeAlone;
  alone.Ratio = "1.00 (base)";
  Print(alone);
  Row during;
  during.Case = "recompute during the export";
  during.Threads = 2;
  during.Seconds = best.RecomputeSeconds;
  during.Ratio = Times(recomputeAlone, best.RecomputeSeconds);
  during.Note = "process busy on " + Fixed(best.Cores, 2) + " cores meanwhile; export " +
                (best.ExportStillRunning ? "still running at its end" : "ended before it");
  Print(during);
  PrintNote("on the " + std::to_string(AllowedCores()) +
            " cores the process may use; with 2 (taskset -c 0,1) a recompute given one core would take "
            "about twice its time alone, its share of both cores keeps it below that");
}

}  // namespace vundral::bench
