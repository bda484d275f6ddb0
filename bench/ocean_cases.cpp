// The ocean's cost against the circular waves' at 1024 x 1024 x 32: whole
// processes of the tool (the strip, the default lit ramp), run alternating so
// that the machine's load falls on both alike, and in this process the
// synthesis step alone with the memory it takes beyond the frames.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/ocean.h"
#include "engine/random_source.h"
#include "engine/water_texture.h"

namespace vundral::bench {
namespace {

// One child run of the tool, as RunProcess measures it.
struct ProcessRun {
  double Seconds = 0.0;
  std::uint64_t PeakBytes = 0;
};

// One run of the tool: wall-clock seconds and the child's resident peak.
ProcessRun RunProcess(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // The pointers borrow from args, which must outlive execv; the closing nullptr ends the list as
  // execv requires.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The clock starts before fork, so the time includes starting the child.
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    // Child only: its output is discarded; exit code 126 if that fails, 127 if execv returns.
    if (!freopen("/dev/null", "w", stdout)) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // Blocks until this child ends; ru_maxrss is in kilobytes on Linux, hence the factor 1024.
  wait4(child, &status, 0, &usage);
  ProcessRun run;
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.PeakBytes = std::uint64_t(usage.ru_maxrss) * 1024;
  // A signal or a nonzero exit stops the whole benchmark.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "vundral_bench: run of %s failed\n", args[0].c_str());
    std::exit(1);
  }
  return run;
}

// Upper middle of a non-empty vector: index 2 of the five runs.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Current resident size; stoull skips the spaces and stops at the kB unit.
std::uint64_t ResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  return 0;
}

// Zeroing every frame's raw heights faults their pages in, so the later reset and resident reading
// already count the frames.
std::unique_ptr<TWaterTexture> Touched(const WaterParameters& p) {
  RandomSource random;
  auto created = TWaterTexture::Create(p, random);
  if (!created) std::exit(1);
  auto t = std::move(created).Value();
  // The frames' pages are the frames' own: touched before the clock.
  for (TFrame& f : t->Frame) std::fill(f.RawData->begin(), f.RawData->end(), 0.0);
  return t;
}

}  // namespace

void OceanCases(const std::string& self) {
  PrintHeader("14. The ocean against the circular waves, 1024 x 1024 x 32");
  // The tool is looked for two levels above the benchmark binary, under app: a binary at
  // build/bench/x gives build/app/vundral-cli.
  const std::string cli =
      (std::filesystem::path(self).parent_path().parent_path() / "app" / "vundral-cli").string();
  const std::string out = (std::filesystem::temp_directory_path() / "vundral_bench_ocean.png").string();
  const std::vector<std::string> size = {"--width", "1024", "--height", "1024", "--frames", "32"};
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"vundral-cli --waves 400 (strip, lit ramp)", {"--waves", "400"}},
      {"vundral-cli --model ocean (strip, lit ramp)", {"--model", "ocean"}},
      {"vundral-cli --waves 400 --mode normalmap", {"--waves", "400", "--mode", "normalmap"}},
      {"vundral-cli --model ocean --mode normalmap", {"--model", "ocean", "--mode", "normalmap"}},
  };
  std::vector<double> seconds[4];
  std::uint64_t peaks[4] = {};
  // Rounds outer, cases inner: each round runs all four once, so a slow stretch of the machine
  // falls on every case.
  for (int run = 0; run < 5; ++run)
    for (int c = 0; c < 4; ++c) {
      std::vector<std::string> args{cli};
      args.insert(args.end(), size.begin(), size.end());
      args.insert(args.end(), cases[c].args.begin(), cases[c].args.end());
      args.insert(args.end(), {"-q", "-o", out});
      const ProcessRun r = RunProcess(args);
      seconds[c].push_back(r.Seconds);
      // The peak kept is the largest over the five runs, while the time reported is the median.
      peaks[c] = std::max(peaks[c], r.PeakBytes);
    }
  for (int c = 0; c < 4; ++c) {
    Row row;
    row.Case = cases[c].name;
    row.Threads = ExecutionContext().ThreadCount();
    row.Seconds = Median(seconds[c]);
    row.PeakBytes = peaks[c];
    // Odd cases are the ocean and are set against the even case before them, in the same mode: c =
    // 3 divides by the median of case 2.
    row.Ratio = c % 2 == 0 ? "1.00 (base)" : Fixed(row.Seconds / Median(seconds[c - 1]), 2) + "x the waves";
    row.Note = c % 2 == 0 ? "whole process, median of 5" : "target: at most 1x";
    Print(row);
  }
  std::filesystem::remove(out);

  // The synthesis step alone, and what it holds beyond the frames at its
  // peak (target: below one frame's complex spectrum per thread).
  const WaterParameters p{1024, 1024, 32, 400, 32, 64, 1.0, 2.0, 0, 360};
  const int threads = ExecutionContext().ThreadCount();
  // One complex half-spectrum: 1024 rows of 513 values of 16 bytes, 8,404,992 bytes, about 8.0 MiB
  // per thread.
  const double spectrumBytes = 1024.0 * (1024 / 2 + 1) * 16.0;
  for (int model = 0; model < 2; ++model) {
    double best = 1e300;
    std::uint64_t beyond = 0;
    for (int i = 0; i < 3; ++i) {
      auto t = Touched(p);
      // Reset after the frames are touched, so the peak starts from a resident size that already
      // holds them.
      ResetPeakMemory();
      const std::uint64_t before = ResidentBytes();
      const auto start = std::chrono::steady_clock::now();
      const Status s = model == 0 ? t->RenderHeightmap() : RenderOcean(*t, OceanParameters{}, 4660);
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      if (!s) std::exit(1);
      const std::uint64_t peak = PeakMemoryBytes();
      // Peak minus the resident size before is what the step held beyond the frames, clamped at
      // zero; the largest of three runs is kept, while the time keeps the fastest.
      beyond = std::max(beyond, peak > before ? peak - before : 0);
    }
    Row row;
    row.Case = model == 0 ? "RenderHeightmap, 400 waves" : "RenderOcean";
    row.Threads = threads;
    row.Seconds = best;
    row.PeakBytes = beyond;
    row.Note = "peak: beyond the frames; one spectrum per thread = " +
               Mib(std::uint64_t(spectrumBytes * threads));
    Print(row);
  }
}

}  // namespace vundral::bench
