// The Werkbank's live path: how long after a change the preview has the
// frame on screen and the whole new texture. Each change is run as the
// Werkbank runs it: a job on the recompute worker, which makes the frame on
// screen first and then redoes only the stages from the changed one onward.
// Two sizes: 512 x 512 x 32 with the default waves, and 1024 x 1024 x 32
// with 300 waves of 48-96, Gaussian 6 and a normal map, beside the same
// texture made in one run as the command-line tool makes it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "engine/random_source.h"
#include "engine/stages.h"
#include "ui/live_recompute.h"

namespace vundral::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Timed {
  double Seconds = 0.0;
  // To the first frame shown (the frame on screen, made first); Seconds
  // when the job had none.
  double FirstSeconds = 0.0;
  bool HadFirst = false;
  bool FirstExact = false;
  ui::LiveStage From = ui::LiveStage::kWater;
};

// When the worker first announced something since it was last cleared.
std::atomic<std::int64_t> firstAnnounced{0};

// One job of the values, from the start to the result handed over.
Timed RunJob(ui::LiveRecompute& live, const ui::LiveValues& values) {
  // The waves are drawn on the GUI thread in the program; here too, before the clock.
  auto water = WaterStage::Make(WaterInputsOf(values.Pipeline, values.Seed), ExecutionContext{});
  if (!water) std::exit(1);
  firstAnnounced.store(0);
  // The preview shows frame 5 when the change arrives.
  live.SetShownFrame(5);
  const auto start = Clock::now();
  live.Start(values, std::move(water).Value(), nullptr);
  live.WaitIdle();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double first =
      std::chrono::duration<double>(Clock::time_point(Clock::duration(firstAnnounced.load())) - start).count();
  std::optional<ui::LiveRecompute::FirstFrame> shown = live.TakeFirstFrame();
  auto result = live.Take();
  if (!result || !result->Outcome.Ok() || !result->Texture || !result->Texture->Image) {
    std::fprintf(stderr, "CHECK FAILED: the live job made no picture\n");
    std::exit(1);
  }
  Timed t;
  t.Seconds = seconds;
  t.HadFirst = shown.has_value();
  t.FirstExact = shown && shown->Exact;
  t.FirstSeconds = t.HadFirst ? std::min(first, seconds) : seconds;
  t.From = result->From;
  return t;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0.0 : n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The one-minute load average now, as /proc/loadavg has it.
std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one;
  in >> one;
  return one.empty() ? std::string("?") : one;
}

const char* StageName(ui::LiveStage stage) {
  switch (stage) {
    case ui::LiveStage::kWater:
      return "waves, filter, shading";
    case ui::LiveStage::kFilter:
      return "filter, shading";
    case ui::LiveStage::kShading:
      return "shading only";
  }
  return "";
}

struct Change {
  const char* Case;
  void (*Apply)(ui::LiveValues&, int);
};

// Runs per change: VUNDRAL_BENCH_LIVE_RUNS, 10 unless said.
int Runs() {
  const char* env = std::getenv("VUNDRAL_BENCH_LIVE_RUNS");
  const int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : 10;
}

// Every change of the list, each `runs` times with alternating values (so
// that every run is a real change); prints the medians of the first frame
// and of all frames. Returns the median of all frames of each change.
std::vector<double> RunChanges(ui::LiveRecompute& live, ui::LiveValues& values, const std::vector<Change>& changes,
                               int runs) {
  std::vector<double> medians;
  for (const Change& change : changes) {
    std::vector<double> all, first;
    Timed last;
    int exact = 0, had = 0;
    for (int i = 1; i <= runs; ++i) {
      change.Apply(values, i);
      last = RunJob(live, values);
      all.push_back(last.Seconds);
      first.push_back(last.FirstSeconds);
      had += last.HadFirst ? 1 : 0;
      exact += last.FirstExact ? 1 : 0;
    }
    const std::string load = "load " + LoadAverage();
    const std::string medianOf = "median of " + std::to_string(runs) + ", ";
    Row firstRow;
    firstRow.Case = std::string(change.Case) + ", first frame";
    firstRow.Threads = 0;
    firstRow.Seconds = Median(first);
    firstRow.Note = medianOf + load + "; " +
                    (had == 0      ? std::string("no frame ahead: comes with the last")
                     : exact == had ? std::string("the frame on screen, exact")
                                    : std::string("the frame on screen, its own ranges"));
    Print(firstRow);
    Row row;
    row.Case = change.Case;
    row.Threads = 0;
    row.Seconds = Median(all);
    row.Note = medianOf + load + "; all frames, ran " + StageName(last.From);
    Print(row);
    medians.push_back(row.Seconds);
  }
  return medians;
}

ui::LiveRecompute::Announce FirstAnnouncement() {
  return [](int) {
    std::int64_t none = 0;
    firstAnnounced.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
  };
}

void At512(int runs) {
  PrintHeader("10. Werkbank: from a change to the new texture, 512 x 512 x 32, default waves");
  ui::LiveRecompute live(FirstAnnouncement());
  ui::LiveValues values;
  values.Pipeline.Water.Width = 512;
  values.Pipeline.Water.Height = 512;
  values.Pipeline.Water.Frames = 32;
  values.Seed = RandomSource::kInitialState;
  RunJob(live, values);  // the first texture: everything, once
  const std::vector<Change> changes = {
      {"shading change (strength)", [](ui::LiveValues& v, int i) { v.Pipeline.Draw.Strength = i % 2 ? 0.5 : 0.8; }},
      {"shading change (light x)", [](ui::LiveValues& v, int i) { v.Pipeline.Draw.LightX = i % 2 ? -0.3 : 0.4; }},
      {"filter change (Gaussian 4)",
       [](ui::LiveValues& v, int i) {
         v.Pipeline.Blur = BlurKind::kGauss;
         v.Pipeline.Radius = i % 2 ? 4 : 5;
       }},
      {"water change (waves)", [](ui::LiveValues& v, int i) { v.Pipeline.Water.Waves = i % 2 ? 60 : 50; }},
  };
  RunChanges(live, values, changes, runs);
}

void At1024(int runs) {
  PrintHeader("10b. Werkbank: from a change to the new texture, 1024 x 1024 x 32, 300 waves of 48-96, "
              "Gaussian 6, normal map");
  ui::LiveValues values;
  WaterParameters& w = values.Pipeline.Water;
  w.Width = 1024;
  w.Height = 1024;
  w.Frames = 32;
  w.Waves = 300;
  w.WaveSizeMin = 48;
  w.WaveSizeMax = 96;
  values.Pipeline.Blur = BlurKind::kGauss;
  values.Pipeline.Radius = 6;
  values.Pipeline.Draw.Mode = DrawMode::kNormalMap;
  values.Seed = RandomSource::kInitialState;

  // The same texture made in one run, as the command-line tool makes it: from
  // no kept values, the raw heights freed once filtered.
  std::vector<double> cli;
  {
    StageSettings settings;
    settings.Pipeline = values.Pipeline;
    settings.Seed = values.Seed;
    RecomputeOptions options;
    options.KeepRawHeights = false;
    for (int i = 0; i < runs; ++i) {
      settings.Pipeline.Water.Waves = i % 2 ? 301 : 300;
      const auto start = Clock::now();
      auto made = RecomputeStages(settings, StageValues{}, options, ExecutionContext{});
      cli.push_back(std::chrono::duration<double>(Clock::now() - start).count());
      if (!made) {
        std::fprintf(stderr, "CHECK FAILED: the one run made no picture\n");
        std::exit(1);
      }
    }
  }
  const double cliMedian = Median(cli);
  Row base;
  base.Case = "the same texture in one run (as vundral-cli)";
  base.Threads = 0;
  base.Seconds = cliMedian;
  base.Ratio = "1.00 (base)";
  base.Note = "median of " + std::to_string(runs) + ", load " + LoadAverage();
  Print(base);

  ui::LiveRecompute live(FirstAnnouncement());
  RunJob(live, values);  // the first texture: everything, once
  const std::vector<Change> changes = {
      {"shading change (strength)", [](ui::LiveValues& v, int i) { v.Pipeline.Draw.Strength = i % 2 ? 0.5 : 0.8; }},
      {"filter change (Gaussian 6/7)", [](ui::LiveValues& v, int i) { v.Pipeline.Radius = i % 2 ? 7 : 6; }},
      {"seed change", [](ui::LiveValues& v, int i) { v.Seed = RandomSource::kInitialState + i; }},
      {"water change (waves)", [](ui::LiveValues& v, int i) { v.Pipeline.Water.Waves = i % 2 ? 301 : 300; }},
  };
  const std::vector<double> medians = RunChanges(live, values, changes, runs);
  Row ratio;
  ratio.Case = "water change, all frames, to the one run";
  ratio.Threads = 0;
  ratio.Seconds = medians.back();
  ratio.Ratio = Times(cliMedian, medians.back());
  ratio.Note = "target: within 1.5x";
  Print(ratio);
}

}  // namespace

void LiveCases() {
  const int runs = Runs();
  At512(runs);
  At1024(runs);
  PrintNote("Threads 0: all cores, as the program runs. Every job makes the frame on screen first and hands "
            "it to the preview: after a reshade exactly that frame of the new image; after new waves or a new "
            "filter that frame filtered and shaded on its own, with its own height range and slope, until the "
            "whole result replaces it. Medians of every run, with the one-minute load average at the end of "
            "each case.");
}

}  // namespace vundral::bench
