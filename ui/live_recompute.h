// The Werkbank's recomputation, one job at a time on a worker: each job runs
// as a recompute of the program's JobManager (ui/jobs.h), started through
// the Launch given to the constructor. A job is a whole set of values; the
// runner keeps the stage values of the last complete result
// (engine/stages.h) and hands the job to RecomputeStages, which re-runs from
// the first stage whose inputs differ: new waves (water values or seed) run
// everything, a new filter refilters and reshades, anything else reshades.
// So a result equals what the command-line tool makes from the same
// settings. The texture a job hands over is new: the one on screen is never
// touched, so the preview shows the last complete result until the new one
// is handed over. A newer job cancels the running one, whose result is then
// dropped.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/execution_context.h"
#include "core/status.h"
#include "engine/pipeline.h"
#include "engine/stages.h"
#include "engine/water_texture.h"
#include "platform/gui.h"
#include "ui/job_progress.h"

namespace vundral::ui {

// Everything the Werkbank edits: one undo step.
struct LiveValues {
  PipelineSettings Pipeline;
  // The random source's state just before the waves are drawn.
  std::int32_t Seed = 0;
  // The reference mode's picture (only read in that mode).
  std::string ReferencePath;
  bool operator==(const LiveValues& other) const {
    return SameWaves(other) && Pipeline.Blur == other.Pipeline.Blur &&
           Pipeline.Radius == other.Pipeline.Radius && Pipeline.Draw == other.Pipeline.Draw &&
           ReferencePath == other.ReferencePath;
  }
  // Whether both draw the same waves into the same raw heights.
  bool SameWaves(const LiveValues& other) const;
};

// Which stages a job ran, for the tests and the benchmark.
enum class LiveStage { kWater, kFilter, kShading };

class LiveRecompute {
 public:
  struct Result {
    int Job = 0;
    LiveValues Values;
    // The first stage that ran.
    LiveStage From = LiveStage::kWater;
    Status Outcome;
    // Drawn when Outcome is a success: the model's texture of the job's
    // stage values (TextureOf).
    std::unique_ptr<TWaterTexture> Texture;
  };

  // Starts the work of job number job on a worker: run(news) there, where
  // news is called when the job's first frame can be taken (the Werkbank:
  // a recompute of the program's JobManager, whose end tells the result).
  // cancel: the job's token, which a newer job cancels.
  using Run = std::function<void(const gui::JobNews& news)>;
  using Launch = std::function<void(int job, const CancelToken& cancel, Run run)>;
  explicit LiveRecompute(Launch launch);
  // Without a launcher, for the benchmark and the tests: Start runs the job
  // on the calling thread and returns once it has ended; announce is called
  // with the job's number when its first frame and when its result can be
  // taken.
  using Announce = std::function<void(int job)>;
  explicit LiveRecompute(Announce announce);
  ~LiveRecompute();
  LiveRecompute(const LiveRecompute&) = delete;
  LiveRecompute& operator=(const LiveRecompute&) = delete;

  // Starts a job, cancelling the one running (and dropping one waiting).
  // water: the water stage of values.Pipeline.Water and values.Seed, drawn
  // where the program's random source lives (null: the worker draws it).
  // reference: the picture of the reference mode, or null. Returns the
  // job's number.
  int Start(const LiveValues& values, std::shared_ptr<const WaterStage> water, std::shared_ptr<const TImage> reference);
  // The texture on screen when this worker did not make it (the dialogs
  // did), with the values it was made from: the job drops the values the
  // worker kept (they are no longer shown) and goes on from that texture's
  // heights where they are what its values make (StagesOfTexture), so that
  // a first change after the dialogs costs what it costs after the
  // worker's own result, and the heights are held once.
  struct OnScreen {
    std::shared_ptr<const TWaterTexture> Texture;
    LiveValues Values;
  };
  int Start(const LiveValues& values, std::shared_ptr<const WaterStage> water, std::shared_ptr<const TImage> reference,
            std::optional<OnScreen> onScreen);
  // Every job first makes the frame the preview shows and announces it
  // before the other frames: a reshade from the kept heights, a new filter
  // from the kept raw heights, new waves from their waves alone.
  struct FirstFrame {
    int Job = 0;
    int Frame = 0;
    // One frame: the job's frame Frame. After a reshade exactly as the whole
    // result has it; after new waves or a new filter shaded with that
    // frame's own height range and slope (Exact false), until the whole
    // result replaces it.
    std::unique_ptr<TImage> Image;
    bool Exact = true;
  };
  // The frame the preview shows now; read when a job starts.
  void SetShownFrame(int frame) { shownFrame_.store(frame, std::memory_order_relaxed); }
  // The newest job's first frame, once; nullopt when there is none.
  std::optional<FirstFrame> TakeFirstFrame();

  // A job is waiting or running, or its result waits to be taken.
  bool Busy() const;
  // The number of the newest job started (0 before the first).
  int NewestJob() const;
  // How far the newest job is, through the program's one progress channel:
  // Start restarts it and hands the job its context, so only the GUI thread
  // touches it (the Werkbank shows it on its panel's bar on timer ticks).
  JobProgress& Progress() { return progress_; }
  // The result of the newest finished job, once; nullopt when there is none
  // or a newer job was started since.
  std::optional<Result> Take();
  // Blocks until no job waits or runs (for the benchmark and tests).
  void WaitIdle();
  // For tests that must act while a job runs, however fast the machine:
  // while held, a job started waits to be launched (it counts as running,
  // and a newer one replaces it); released, the newest is launched.
  void HoldJobs(bool held);

 private:
  struct Job {
    int Id = 0;
    LiveValues Values;
    std::shared_ptr<const WaterStage> Water;
    std::shared_ptr<const TImage> Reference;
    CancelToken Cancel;
    std::optional<OnScreen> Shown;
    // The job's progress sink and token (JobProgress::Context).
    ExecutionContext Context;
  };
  // On the worker: runs job number id unless a newer one replaced it.
  void RunJob(int id, const gui::JobNews& news);
  Result Compute(Job& job, const gui::JobNews& news);
  void LaunchWaiting();

  Launch launch_;
  Announce announce_;
  // One job computes at a time: kept_ is the runner's. A replaced job still
  // stopping holds it until it has.
  std::mutex computing_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Job> waiting_;
  CancelToken running_;
  bool busy_ = false;
  bool held_ = false;
  // The waiting job is held, not launched yet.
  bool unlaunched_ = false;
  int lastJob_ = 0;
  std::optional<Result> finished_;
  JobProgress progress_;
  std::atomic<int> shownFrame_{0};
  std::optional<FirstFrame> firstFrame_;
  // The runner's own: the stage values of the last complete result, shared
  // read-only with the texture handed over; while a job runs, only those
  // before the first stage it makes.
  StageValues kept_;
};

// The stage that a job starting there reports.
LiveStage LiveStageOf(Stage first);

// Releases the values of stage first and of every stage after it (the
// water stage is never released: it is small, and a job of the same waves
// goes on from it).
void ReleaseFrom(StageValues& values, Stage first);

}  // namespace vundral::ui
