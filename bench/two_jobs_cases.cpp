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
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "export/export.h"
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

std::string LoadAverageNow() {
  double load[1] = {0.0};
  return getloadavg(load, 1) == 1 ? Fixed(load[0], 2) : std::string("?");
}

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// User and system CPU seconds of the whole process so far.
double ProcessCpuSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(use.ru_utime) + seconds(use.ru_stime);
}

ExecutionContext OnThreads(int threads) {
  ExecutionContext context;
  context.Threads = threads;
  return context;
}

ExecutionContext OnTwoThreads() { return OnThreads(2); }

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
double Recompute(int waves, int threads) {
  const auto start = Clock::now();
  auto made = RecomputeStages(Settings(waves), StageValues{}, RecomputeOptions{}, OnThreads(threads));
  Require(made.Ok() && made.Value().Values.Shaded != nullptr, "the recompute made a picture");
  return Since(start);
}

struct Timing {
  double Seconds = 1e300;
  double Cores = 0.0;  // the process's CPU time over the wall time while the recompute ran
};

// The fastest of three recomputes on that many threads; export, when given,
// runs over and over on a thread of its own meanwhile (started first, and
// stopped only after the recompute), so the recompute always has it beside.
Timing RecomputeBeside(int threads, const std::function<void()>* exportOnce) {
  Timing best;
  for (int i = 0; i < 3; ++i) {
    std::atomic<bool> stop{false};
    std::atomic<int> exports{0};
    std::thread exporter;
    if (exportOnce != nullptr) {
      exporter = std::thread([&] {
        while (!stop.load()) {
          (*exportOnce)();
          exports.fetch_add(1);
        }
      });
      // Into the export's pictures before the change arrives.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double cpuBefore = ProcessCpuSeconds();
    Timing t;
    t.Seconds = Recompute(301 + i % 2, threads);
    t.Cores = (ProcessCpuSeconds() - cpuBefore) / t.Seconds;
    stop.store(true);
    if (exporter.joinable()) exporter.join();
    if (t.Seconds < best.Seconds) best = t;
  }
  return best;
}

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

  const std::function<void()> exporting = exportOnce;
  const double exportAlone = FastestSeconds(3, exportOnce);
  const Timing alone2 = RecomputeBeside(2, nullptr);
  const Timing during2 = RecomputeBeside(2, &exporting);
  const Timing alone1 = RecomputeBeside(1, nullptr);
  const Timing during1 = RecomputeBeside(1, &exporting);
  std::filesystem::remove_all(dir);

  Row exportRow;
  exportRow.Case = "export alone";
  exportRow.Threads = 2;
  exportRow.Seconds = exportAlone;
  Print(exportRow);
  struct Line {
    const char* Case;
    int Threads;
    const Timing& Time;
    const Timing& Base;
  };
  for (const Line& line : {Line{"recompute alone", 2, alone2, alone2},
                           Line{"recompute during the export", 2, during2, alone2},
                           Line{"recompute alone", 1, alone1, alone2},
                           Line{"recompute during the export", 1, during1, alone2}}) {
    Row row;
    row.Case = line.Case;
    row.Threads = line.Threads;
    row.Seconds = line.Time.Seconds;
    row.Ratio = &line.Time == &alone2 ? "1.00 (base)" : Fixed(line.Time.Seconds / line.Base.Seconds, 2) + "x";
    row.Note = "process busy on " + Fixed(line.Time.Cores, 2) + " cores meanwhile";
    Print(row);
  }
  PrintNote("on the " + std::to_string(AllowedCores()) +
            " cores the process may use (taskset -c 0,1: 2); the export runs over and over while the "
            "recompute runs; load " + LoadAverageNow());
}

}  // namespace vundral::bench
