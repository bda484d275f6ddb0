#include "ui/live_recompute.h"

#include "engine/random_source.h"

namespace vundral::ui {

bool LiveValues::SameWaves(const LiveValues& other) const {
  // The water model and the ocean's values count as the waves do.
  return WaterInputsOf(Pipeline, Seed) == WaterInputsOf(other.Pipeline, other.Seed);
}

void ReleaseFrom(StageValues& values, Stage first) {
  if (first <= Stage::kRawHeights) values.Raw.reset();
  if (first <= Stage::kFilteredHeights) values.Filtered.reset();
  if (first <= Stage::kShadedFrames) values.Shaded.reset();
}

LiveStage LiveStageOf(Stage first) {
  switch (first) {
    case Stage::kWater:
    case Stage::kRawHeights:
      return LiveStage::kWater;
    case Stage::kFilteredHeights:
      return LiveStage::kFilter;
    case Stage::kShadedFrames:
    case Stage::kNone:
      break;
  }
  return LiveStage::kShading;
}

std::optional<LiveRecompute::FirstFrame> LiveRecompute::TakeFirstFrame() {
  const std::lock_guard lock(mutex_);
  std::optional<FirstFrame> first = std::move(firstFrame_);
  firstFrame_.reset();
  return first;
}

LiveRecompute::LiveRecompute(Launch launch) : launch_(std::move(launch)) {}

LiveRecompute::LiveRecompute(Announce announce) : announce_(std::move(announce)) {}

// The owner's job manager waits for the jobs launched (JobManager::Abandon)
// before the runner goes.
LiveRecompute::~LiveRecompute() = default;

int LiveRecompute::NewestJob() const {
  const std::lock_guard lock(mutex_);
  return lastJob_;
}

void LiveRecompute::HoldJobs(bool held) {
  {
    const std::lock_guard lock(mutex_);
    held_ = held;
  }
  if (!held) LaunchWaiting();
}

void LiveRecompute::LaunchWaiting() {
  int id = 0;
  CancelToken cancel;
  {
    const std::lock_guard lock(mutex_);
    if (held_ || !unlaunched_ || !waiting_) return;
    unlaunched_ = false;
    id = waiting_->Id;
    cancel = waiting_->Cancel;
  }
  if (launch_) {
    launch_(id, cancel, [this, id](const gui::JobNews& news) { RunJob(id, news); });
  } else {
    RunJob(id, [this, id] { announce_(id); });
  }
}

int LiveRecompute::Start(const LiveValues& values, std::shared_ptr<const WaterStage> water,
                         std::shared_ptr<const TImage> reference) {
  return Start(values, std::move(water), std::move(reference), std::nullopt);
}

int LiveRecompute::Start(const LiveValues& values, std::shared_ptr<const WaterStage> water,
                         std::shared_ptr<const TImage> reference, std::optional<OnScreen> onScreen) {
  int id = 0;
  {
    const std::lock_guard lock(mutex_);
    running_.Cancel();
    id = ++lastJob_;
    // A job waiting with a texture on screen hands it on to this one.
    if (!onScreen && waiting_ && waiting_->Shown) onScreen = std::move(waiting_->Shown);
    const CancelToken cancel = CancelToken::Make();
    // The newest job's progress from zero; an older job's context writes on
    // into a value nobody reads.
    progress_.Restart();
    waiting_ = Job{id, values, std::move(water), std::move(reference), cancel, std::move(onScreen),
                   progress_.Context(cancel)};
    busy_ = true;
    unlaunched_ = true;
    // A result not taken yet is older than this job.
    finished_.reset();
    firstFrame_.reset();
  }
  changed_.notify_all();
  LaunchWaiting();
  return id;
}

bool LiveRecompute::Busy() const {
  const std::lock_guard lock(mutex_);
  return busy_ || finished_.has_value();
}

std::optional<LiveRecompute::Result> LiveRecompute::Take() {
  const std::lock_guard lock(mutex_);
  std::optional<Result> result = std::move(finished_);
  finished_.reset();
  return result;
}

void LiveRecompute::WaitIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  // A result still to be taken is not waited for: it is the caller's to take.
}

void LiveRecompute::RunJob(int id, const gui::JobNews& news) {
  const std::lock_guard computing(computing_);
  Job job;
  {
    const std::lock_guard lock(mutex_);
    // A newer job replaced this one before it came to run.
    if (!waiting_ || waiting_->Id != id) return;
    job = std::move(*waiting_);
    waiting_.reset();
    running_ = job.Cancel;
  }
  Result result = Compute(job, news);
  bool announce = false;
  {
    const std::lock_guard lock(mutex_);
    // Only the newest job's result is kept: a cancelled one is stale.
    if (!job.Cancel.Cancelled() && job.Id == lastJob_) {
      finished_ = std::move(result);
      announce = announce_ != nullptr;
    }
    if (!waiting_) busy_ = false;
  }
  // Without a launcher the caller is told here; a launched job's end is the
  // job manager's done event.
  if (announce) announce_(id);
  // Freed here, not on the GUI thread: the job's leftovers.
  result = Result{};
  job = Job{};
  changed_.notify_all();
}

LiveRecompute::Result LiveRecompute::Compute(Job& job, const gui::JobNews& news) {
  Result result;
  result.Job = job.Id;
  result.Values = job.Values;
  // The engine's steps stop soon after the token is cancelled.
  const ExecutionContext& context = job.Context;

  StageSettings settings;
  settings.Pipeline = job.Values.Pipeline;
  settings.Seed = job.Values.Seed;
  settings.Reference = job.Reference;
  if (job.Shown && job.Shown->Texture) {
    // The values kept are no longer on screen: released before anything
    // new is made, and the shown texture's heights taken in their place
    // (not for new waves, which would release them again at once).
    kept_ = StageValues{};
    StageSettings shown;
    shown.Pipeline = job.Shown->Values.Pipeline;
    shown.Seed = job.Shown->Values.Seed;
    // Not cancelled with the job: the next job goes on from them.
    if (job.Values.SameWaves(job.Shown->Values)) {
      if (std::optional<StageValues> adopted = StagesOfTexture(*job.Shown->Texture, shown, ExecutionContext{}))
        kept_ = *adopted;
    }
    job.Shown.reset();
  }
  if (job.Water && job.Water->Inputs() == settings.Water()) kept_.Water = job.Water;
  // What the job replaces is released before it starts, so that the old and
  // the new heights are never held together: the texture on screen keeps
  // its image alone meanwhile (TWerkbank drops its heights as it starts the
  // job). The values before the first changed stage stay, also when the job
  // fails or a newer one cancels it; the next job goes on from them.
  ReleaseFrom(kept_, FirstChangedStage(settings, kept_));
  StageValues kept = kept_;
  RecomputeOptions options;
  options.ShownFrame = shownFrame_.load(std::memory_order_relaxed);
  options.OnShownFrame = [&](int frame, std::unique_ptr<TImage> image, bool exact) {
    if (job.Cancel.Cancelled()) return;
    const std::lock_guard lock(mutex_);
    if (job.Id == lastJob_) {
      firstFrame_ = FirstFrame{job.Id, frame, std::move(image), exact};
      news();
    }
  };
  auto made = RecomputeStages(settings, kept, options, context);
  if (!made) {
    result.Outcome = made.AsStatus();
    return result;
  }
  result.From = LiveStageOf(made.Value().From);
  auto texture = TextureOf(*made.Value().Values.Shaded);
  if (!texture) {
    result.Outcome = texture.AsStatus();
    return result;
  }
  kept_ = made.Value().Values;
  result.Texture = std::move(texture).Value();
  result.Outcome = job.Cancel.Cancelled() ? Cancelled() : Status::Success();
  return result;
}

}  // namespace vundral::ui
