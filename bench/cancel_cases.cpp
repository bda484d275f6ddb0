// How soon a cancelled step gives up: the time from CancelToken::Cancel() on
// another thread to the step returning "cancelled", for the wave sum, a
// filter and the PNG writer on 512 x 512 x 32 with the default waves. The
// background export and the Werkbank's recompute rely on it: a cancel
// should take effect within about 20 ms.
#include <algorithm>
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
#include "core/execution_context.h"
#include "engine/random_source.h"
#include "engine/water_texture.h"

namespace vundral::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCancels = 20;
const WaterParameters kWater{512, 512, 32, 50, 32, 64, 1.0, 2.0, 0, 360};

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "CHECK FAILED: %s\n", what);
  std::exit(1);
}

std::unique_ptr<TWaterTexture> NewTexture() {
  RandomSource random;
  auto created = TWaterTexture::Create(kWater, random, ExecutionContext{});
  Require(created.Ok(), "making the texture");
  return std::move(created).Value();
}

// A step of the pipeline: Prepare makes what it works on (not timed), Run
// runs it with the context.
struct Step {
  std::string Name;
  std::function<void()> Prepare;
  std::function<Status(const ExecutionContext&)> Run;
};

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs the step uncancelled, then kCancels times with a cancel from another
// thread spread over its running time, and prints the latencies: the
// longest as the time, the median in the note.
void MeasureCancel(const Step& step) {
  // The step's time: the fastest of three runs, so that the cancels below,
  // spread over the first nine tenths of it, come while it still runs.
  Clock::duration full = Clock::duration::max();
  for (int i = 0; i < 3; ++i) {
    step.Prepare();
    const auto start = Clock::now();
    Require(step.Run(ExecutionContext{}).Ok(), "the step without a cancel");
    full = std::min(full, Clock::now() - start);
  }

  std::vector<double> latencies;
  int finishedFirst = 0;
  for (int i = 0; i < kCancels; ++i) {
    step.Prepare();
    ExecutionContext context;
    context.Cancel = CancelToken::Make();
    const auto start = Clock::now();
    const Clock::time_point at = start + full * 9 * (2 * i + 1) / (20 * kCancels);
    Clock::time_point cancelledAt;
    std::thread canceller([&] {
      std::this_thread::sleep_until(at);
      cancelledAt = Clock::now();
      context.Cancel.Cancel();
    });
    const Status status = step.Run(context);
    const auto returned = Clock::now();
    canceller.join();
    if (status.Ok()) {
      ++finishedFirst;
      continue;
    }
    Require(status.Code() == ErrorCode::kCancelled, "a cancelled step returns cancelled");
    latencies.push_back(Milliseconds(returned - cancelledAt));
  }
  Require(!latencies.empty(), "at least one run was cancelled");
  std::sort(latencies.begin(), latencies.end());
  Row row;
  row.Case = step.Name;
  row.Threads = ExecutionContext{}.ThreadCount();
  row.Seconds = latencies.back() / 1000.0;
  row.Note = "longest; median " + Fixed(latencies[latencies.size() / 2], 1) + " ms, 90 % within " +
             Fixed(latencies[latencies.size() * 9 / 10], 1) + " ms, of " +
             std::to_string(latencies.size()) + " cancels (" + std::to_string(finishedFirst) +
             " finished first), the step alone " + Fixed(Milliseconds(full), 0) + " ms";
  Print(row);
}

}  // namespace

void CancelCases() {
  PrintHeader("11. Cancel: from Cancel() to the step returning cancelled, 512 x 512 x 32 (target: about 20 ms)");
  std::unique_ptr<TWaterTexture> t;
  MeasureCancel({"RenderHeightmap (wave sum)", [&] { t = NewTexture(); },
                 [&](const ExecutionContext& c) { return t->RenderHeightmap(c); }});

  // The filters start from the same summed heights every time: a cancelled
  // filter leaves them as they were.
  t = NewTexture();
  Require(t->RenderHeightmap(ExecutionContext{}).Ok(), "summing the waves");
  MeasureCancel({"BlurGauss(4)", [] {}, [&](const ExecutionContext& c) { return t->BlurGauss(4, c); }});
  MeasureCancel({"BlurGauss(100)", [] {}, [&](const ExecutionContext& c) { return t->BlurGauss(100, c); }});

  Require(t->RenderDeviationmap(ExecutionContext{}).Ok() && t->DrawNormalMap(1.0, ExecutionContext{}).Ok(),
          "drawing the normal map");
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vundral_bench_cancel";
  std::filesystem::create_directories(dir);
  const std::string stem = (dir / "strip").string();
  MeasureCancel({"SaveStrip (PNG writer)", [&] { std::filesystem::remove(stem + ".png"); },
                 [&](const ExecutionContext& c) { return t->SaveStrip(stem, c); }});
  std::filesystem::remove_all(dir);
}

}  // namespace vundral::bench
