#include "ui/live_recompute.h"

#include <algorithm>
#include <new>

#include "engine/random_source.h"

namespace vundral::ui {

bool LiveValues::SameWaves(const LiveValues& other) const {
  return Seed == other.Seed && Pipeline.Water == other.Pipeline.Water;
}

Expected<std::unique_ptr<TWaterTexture>> HeightsOf(const TWaterTexture& t) {
  // No waves: nothing is drawn from the random source. The fresh raw
  // heights are mappings never touched, and go again at once.
  WaterParameters p = t.Parameters();
  p.Waves = 0;
  RandomSource unused;
  auto made = TWaterTexture::Create(p, unused);
  if (!made) return made.AsStatus();
  std::unique_ptr<TWaterTexture> copy = std::move(made).Value();
  try {
    copy->Waves = t.Waves;
    copy->Wave = t.Wave;
    for (TWave& wave : copy->Wave) wave.Texture = copy.get();
  } catch (const std::bad_alloc&) {
    return Fail(ErrorCode::kOutOfMemory);
  }
  for (std::size_t i = 0; i < copy->Frame.size(); ++i) {
    copy->Frame[i].RawData = t.Frame[i].RawData;
    copy->Frame[i].Heightmap = t.Frame[i].Heightmap;
  }
  copy->MinHeight = t.MinHeight;
  copy->MaxHeight = t.MaxHeight;
  copy->MaxDeviation = t.MaxDeviation;
  copy->SetLighting(t.Lighting());
  return copy;
}

namespace {

// The drawing of ApplyDraw without measuring the slopes: for a texture whose
// MaxDeviation is already that of its heights.
Status DrawMeasured(TWaterTexture& t, const DrawSettings& draw, const TImage* reference,
                    const ExecutionContext& context) {
  switch (draw.Mode) {
    case DrawMode::kHeightmap:
      return t.DrawHeightmap(draw.Strength, context);
    case DrawMode::kNormalMap:
      return t.DrawNormalMap(draw.Strength, draw.Normals, context);
    case DrawMode::kTexture:
      return t.DrawReflection(draw.Strength, draw.LightX, draw.LightY, draw.LightIntensity, draw.Ambient, draw.Light,
                              context);
    case DrawMode::kReference:
      if (reference == nullptr) return Fail(ErrorCode::kNoReferencePicture);
      return t.DrawTexture(draw.Strength, *reference, context);
    case DrawMode::kCaustics:
      // Caustics read the heights only.
      return ApplyDraw(t, draw, reference, context);
  }
  return Fail(ErrorCode::kUnknownDrawingMode);
}

// One frame of the texture as a texture of its own, with the figures the
// shadings read (height range, largest slope) of the whole.
Expected<std::unique_ptr<TWaterTexture>> OneFrameOf(const TWaterTexture& t, int frame) {
  WaterParameters p = t.Parameters();
  p.Waves = 0;
  p.Frames = 1;
  RandomSource unused;
  auto made = TWaterTexture::Create(p, unused);
  if (!made) return made.AsStatus();
  std::unique_ptr<TWaterTexture> one = std::move(made).Value();
  one->Frame[0].RawData = t.Frame[std::size_t(frame)].RawData;
  one->Frame[0].Heightmap = t.Frame[std::size_t(frame)].Heightmap;
  one->MinHeight = t.MinHeight;
  one->MaxHeight = t.MaxHeight;
  one->MaxDeviation = t.MaxDeviation;
  return one;
}

}  // namespace

std::optional<LiveRecompute::FirstFrame> LiveRecompute::TakeFirstFrame() {
  const std::lock_guard lock(mutex_);
  std::optional<FirstFrame> first = std::move(firstFrame_);
  firstFrame_.reset();
  return first;
}

LiveRecompute::LiveRecompute(Announce announce) : announce_(std::move(announce)), worker_([this] { Loop(); }) {}

LiveRecompute::~LiveRecompute() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
    running_.Cancel();
  }
  changed_.notify_all();
  worker_.join();
}

int LiveRecompute::NewestJob() const {
  const std::lock_guard lock(mutex_);
  return lastJob_;
}

void LiveRecompute::HoldJobs(bool held) {
  {
    const std::lock_guard lock(mutex_);
    held_ = held;
  }
  changed_.notify_all();
}

int LiveRecompute::Start(const LiveValues& values, std::unique_ptr<TWaterTexture> waves,
                         std::shared_ptr<const TImage> reference) {
  int id = 0;
  {
    const std::lock_guard lock(mutex_);
    running_.Cancel();
    id = ++lastJob_;
    waiting_ = Job{id, values, std::move(waves), std::move(reference), CancelToken::Make()};
    busy_ = true;
    // A result not taken yet is older than this job.
    finished_.reset();
    firstFrame_.reset();
  }
  changed_.notify_all();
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

void LiveRecompute::Loop() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stop_ || waiting_.has_value(); });
      if (stop_) return;
      job = std::move(*waiting_);
      waiting_.reset();
      running_ = job.Cancel;
      // Running from here on: a newer job cancels it even while it is held.
      changed_.wait(lock, [this] { return stop_ || !held_; });
    }
    fraction_.store(0.0, std::memory_order_relaxed);
    Result result = Run(job);
    {
      const std::lock_guard lock(mutex_);
      // Only the newest job's result is kept: a cancelled one is stale.
      if (!job.Cancel.Cancelled() && job.Id == lastJob_) {
        finished_ = std::move(result);
        // Announced before the runner counts as idle, so that whoever
        // waited for idle finds the event queued.
        announce_(job.Id);
      }
      if (!waiting_) busy_ = false;
    }
    // Freed here, not on the GUI thread: the job's leftovers.
    result = Result{};
    job = Job{};
    changed_.notify_all();
  }
}

LiveRecompute::Result LiveRecompute::Run(Job& job) {
  Result result;
  result.Job = job.Id;
  result.Values = job.Values;
  const PipelineSettings& p = job.Values.Pipeline;
  const CancelToken cancel = job.Cancel;
  // The engine's steps stop soon after the token is cancelled.
  ExecutionContext context;
  context.OnProgress = [this](double f) { fraction_.store(f, std::memory_order_relaxed); };
  context.Cancel = cancel;
  auto sink = [&context](double from, double to) { return context.Part(from, to); };
  auto cancelled = [&] {
    result.Outcome = Cancelled();
    return std::move(result);
  };

  std::unique_ptr<TWaterTexture> texture;
  const bool sameWaves = kept_ != nullptr && keptValues_.SameWaves(job.Values);
  const bool sameFilter = sameWaves && keptValues_.SameFilter(job.Values);
  if (!sameWaves) {
    result.From = LiveStage::kWater;
    if (!job.Waves) {
      result.Outcome = Fail(ErrorCode::kOutOfMemory);
      return result;
    }
    texture = std::move(job.Waves);
    if (Status s = texture->RenderHeightmap(sink(0.0, 0.5)); !s) {
      result.Outcome = s;
      return result;
    }
  } else {
    result.From = sameFilter ? LiveStage::kShading : LiveStage::kFilter;
    job.Waves.reset();
    auto copy = HeightsOf(*kept_);
    if (!copy) {
      result.Outcome = copy.AsStatus();
      return result;
    }
    texture = std::move(copy).Value();
  }
  if (cancel.Cancelled()) return cancelled();

  // Only the shading changes: the frame on screen first, so that the
  // preview can show it while the others are shaded.
  const bool slopes = p.Draw.Mode != DrawMode::kHeightmap;
  if (sameFilter && (keptSlopes_ || !slopes)) {
    const int frame = std::clamp(shownFrame_.load(std::memory_order_relaxed), 0, kept_->Frames - 1);
    auto one = OneFrameOf(*kept_, frame);
    if (one && DrawMeasured(*one.Value(), p.Draw, job.Reference.get(), sink(0.0, 0.0)).Ok() && !cancel.Cancelled()) {
      const std::lock_guard lock(mutex_);
      if (job.Id == lastJob_) {
        firstFrame_ = FirstFrame{job.Id, frame, std::move(one.Value()->Image)};
        announce_(job.Id);
      }
    }
  }

  if (!sameFilter) {
    const double from = sameWaves ? 0.0 : 0.5;
    if (Status s = ApplyBlur(*texture, p.Blur, p.Radius, sink(from, from + (1.0 - from) * 0.6)); !s) {
      result.Outcome = s;
      return result;
    }
    if (cancel.Cancelled()) return cancelled();
  }
  const double shadeFrom = result.From == LiveStage::kShading ? 0.0 : result.From == LiveStage::kFilter ? 0.6 : 0.8;
  if (Status s = ApplyDraw(*texture, p.Draw, job.Reference.get(), sink(shadeFrom, 1.0)); !s) {
    result.Outcome = s;
    return result;
  }
  if (cancel.Cancelled()) return cancelled();

  // Kept for the next job: the heights, shared with the texture handed over.
  auto heights = HeightsOf(*texture);
  if (heights) {
    kept_ = std::move(heights).Value();
    keptValues_ = job.Values;
    keptSlopes_ = p.Draw.Mode != DrawMode::kHeightmap;
  } else {
    kept_.reset();
  }
  result.Outcome = Status::Success();
  result.Texture = std::move(texture);
  return result;
}

}  // namespace vundral::ui
