// The program's jobs: the one place that starts work on a worker thread
// through the toolkit (StartJob) and takes its kJobDone events. A job has an
// owner (the component that started it), a kind with its conflict rule,
// its work, and callbacks that run on the GUI thread: its news (the
// Werkbank's first frame) and its end. It reports how far it is through
// JobProgress, the one progress channel.
//
//   kind       | while it runs                        | conflict rule
//   files      | status text, bar and "Abbrechen";    | exclusive: one files job or
//   (Start)    | the commands that would change what  | step at a time; a recompute's
//              | it reads are disabled (Running())    | news and end wait until it ends
//   step       | the same; the dialog stays modal     | as files; HoldsDialog until its
//   (StartStep)| (HoldsDialog)                        | done has shown the next dialog
//   recompute  | nothing here: the Werkbank shows its | a new recompute cancels the
//   (Start-    | own bar                              | running one, whose news and end
//   Recompute) |                                      | are dropped; runs beside files
//
// Several jobs run at once (a recompute beside an export); the worker pool
// (core/worker_threads) gives each its share of the cores.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/execution_context.h"
#include "platform/gui.h"
#include "ui/job_progress.h"

namespace vundral::ui {

struct Program;

enum class JobKind { kFiles, kStep, kRecompute };

class JobManager {
 public:
  // Runs on the worker: reads only what the disabled commands would change.
  using Work = std::function<void(const ExecutionContext&)>;
  // Runs on the GUI thread once the work has returned; cancelled tells that
  // the job was cancelled while it ran (the work may have finished anyway).
  using Done = std::function<void(bool cancelled)>;

  // Any job. Owner: whoever started it (may be null), for Abandon.
  struct Request {
    const void* Owner = nullptr;
    JobKind Kind = JobKind::kFiles;
    // The status text while a files job or step runs ("" shows none).
    std::string Message;
    // On the worker. context: the job's token and its progress (for a
    // recompute only the token: it reports on its owner's JobProgress).
    // news: each call has OnNews run on the GUI thread.
    std::function<void(const ExecutionContext& context, const gui::JobNews& news)> Work;
    std::function<void()> OnNews;
    Done OnDone;
    // The token that cancels the job; one is made when it cannot cancel.
    CancelToken Cancel;
  };

  explicit JobManager(Program& program);
  // Every job still running is cancelled and waited for: the work reads
  // the program's texture.
  ~JobManager();
  JobManager(const JobManager&) = delete;
  JobManager& operator=(const JobManager&) = delete;

  // Starts a job of any kind; returns its handle. A files job or step is
  // started only while none runs (the commands that start one are disabled
  // meanwhile).
  gui::Gadget Start(Request request);
  // Starts a save or export; message is the status text while it runs.
  void Start(const std::string& message, Work work, Done done);
  // Starts a dialog's step: the same, but the dialog stays modal until done
  // has returned. message "" shows no status text, only the progress bar.
  // The work must leave the program's texture alone: it makes a new one, or
  // changes a copy sharing its fields, which done puts in its place.
  void StartStep(const std::string& message, Work work, Done done);

  // A files job or a step runs: the texture must not change meanwhile.
  bool Running() const { return exclusive_ != gui::kNoGadget; }
  // A dialog's step runs, or its done callback does.
  bool HoldsDialog() const { return (Running() && exclusiveKind_ == JobKind::kStep) || finishingStep_; }
  // The recomputes started and not yet ended or replaced (for the tests).
  int RunningRecomputes() const;
  // Asks the running files job or step to stop; it leaves the files as
  // they were.
  void Cancel();
  // Runs fn once the running files job or step has ended (after its done
  // and the recompute news and ends it held back); at once when none runs.
  void AfterExclusive(const void* owner, std::function<void()> fn);
  // The owner goes away: its jobs are cancelled and waited for, and none of
  // their callbacks runs any more.
  void Abandon(const void* owner);
  // The manager owns its cancel button and its jobs' kJobDone events, and
  // follows the progress on every tick (ui/event_routes.h). It tells the
  // program (StateChanged) as a job starts and ends and as a step's hold
  // on its dialog ends.

  gui::Gadget CancelButton = gui::kNoGadget;

 private:
  struct Entry {
    gui::Gadget Handle = gui::kNoGadget;
    Request Job;
    // Replaced by a newer recompute: its news and end are dropped.
    bool Dropped = false;
  };
  struct Deferred {
    gui::Gadget Handle = gui::kNoGadget;  // kNoGadget: an AfterExclusive call
    const void* Owner = nullptr;
    std::function<void()> Run;
  };
  Entry* Find(gui::Gadget handle);
  // A job's news or end.
  void Take(const gui::Event& event);
  void FinishExclusive(const Entry& entry);
  // A recompute's news or end: now, or after the files job or step.
  void Deliver(const Entry& entry, std::function<void()> fn);
  void RunDeferred();

  Program& program_;
  std::vector<Entry> jobs_;
  std::vector<Deferred> deferred_;
  gui::Gadget exclusive_ = gui::kNoGadget;
  JobKind exclusiveKind_ = JobKind::kFiles;
  JobProgress progress_;
  bool cancelled_ = false;
  bool finishingStep_ = false;
  bool hasMessage_ = false;
};

}  // namespace vundral::ui
