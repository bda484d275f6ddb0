// The Werkbank's live path: how long after a change the preview has the new
// texture, on 512 x 512 x 32 with the default waves. Each change is run as
// the Werkbank runs it: a job on the recompute worker, which redoes only the
// stages from the changed one onward.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "bench_support.h"
#include "engine/random_source.h"
#include "ui/live_recompute.h"

namespace vundral::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Timed {
  double Seconds = 0.0;
  // To the first frame shown (a reshade's frame on screen), else Seconds.
  double FirstSeconds = 0.0;
  ui::LiveStage From = ui::LiveStage::kWater;
};

// When the worker first announced something since it was last cleared.
std::atomic<std::int64_t> firstAnnounced{0};

// One job of the values, from the start to the result handed over; the
// fastest of a few runs, each from the same kept heights.
Timed RunJob(ui::LiveRecompute& live, const ui::LiveValues& values, int repetitions) {
  Timed best{1e300, 1e300, ui::LiveStage::kWater};
  for (int i = 0; i < repetitions; ++i) {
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
    live.TakeFirstFrame();
    auto result = live.Take();
    if (!result || !result->Outcome.Ok() || !result->Texture || !result->Texture->Image) {
      std::fprintf(stderr, "CHECK FAILED: the live job made no picture\n");
      std::exit(1);
    }
    if (seconds < best.Seconds) best = Timed{seconds, std::min(first, seconds), result->From};
  }
  return best;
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

}  // namespace

void LiveCases() {
  PrintHeader("10. Werkbank: from a change to the new texture, 512 x 512 x 32, default waves");
  ui::LiveRecompute live([](int) {
    std::int64_t none = 0;
    firstAnnounced.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
  });
  ui::LiveValues values;
  values.Pipeline.Water.Width = 512;
  values.Pipeline.Water.Height = 512;
  values.Pipeline.Water.Frames = 32;
  values.Seed = RandomSource::kInitialState;
  RunJob(live, values, 1);  // the first texture: everything, once

  struct Change {
    const char* Case;
    void (*Apply)(ui::LiveValues&, int);
  };
  const Change changes[] = {
      {"shading change (strength)", [](ui::LiveValues& v, int i) { v.Pipeline.Draw.Strength = i % 2 ? 0.5 : 0.8; }},
      {"shading change (light x)", [](ui::LiveValues& v, int i) { v.Pipeline.Draw.LightX = i % 2 ? -0.3 : 0.4; }},
      {"filter change (Gaussian 4)",
       [](ui::LiveValues& v, int i) {
         v.Pipeline.Blur = BlurKind::kGauss;
         v.Pipeline.Radius = i % 2 ? 4 : 5;
       }},
      {"water change (waves)", [](ui::LiveValues& v, int i) { v.Pipeline.Water.Waves = i % 2 ? 60 : 50; }},
  };
  for (const Change& change : changes) {
    // Alternating values, so that every run is a real change.
    Timed best{1e300, 1e300, ui::LiveStage::kWater};
    for (int i = 1; i <= 4; ++i) {
      change.Apply(values, i);
      const Timed t = RunJob(live, values, 1);
      if (t.Seconds < best.Seconds) best = t;
    }
    Row row;
    row.Case = change.Case;
    row.Threads = 0;
    row.Seconds = best.Seconds;
    row.Note = std::string("all frames; ran ") + StageName(best.From);
    if (best.From == ui::LiveStage::kShading) {
      Row first = row;
      first.Case = std::string(change.Case) + ", first frame";
      first.Seconds = best.FirstSeconds;
      first.Note = "the frame on screen, shaded first";
      Print(first);
    }
    Print(row);
  }
  PrintNote("Threads 0: all cores, as the program runs. A reshade shades the frame on screen first and "
            "hands it to the preview; a new filter or new waves change every frame's figures, so their "
            "first frame comes with the last.");
}

}  // namespace vundral::bench
