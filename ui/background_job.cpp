/*
 * Runs one piece of work at a time as a GUI toolkit job and keeps the main window's status text,
 * progress bar and cancel button in step with it. Start and StartStep both go through Begin, which
 * resets the token, progress and stored done callback before it starts the job. Update is fed each
 * GUI event: it draws progress on timer ticks, turns a click on the cancel button into Cancel, and
 * calls Finish when the toolkit reports this job done. Finish clears job_ first, so Running() is
 * false while done runs.
 */
#include "ui/background_job.h"

#include <utility>

#include "platform/translation.h"
#include "ui/program.h"

namespace vundral::ui {

using gui::Tr;

BackgroundJob::BackgroundJob(Program& program) : program_(program) {
  CancelButton = program.Gui.CreateStatusButton(program.MainWindow, Tr("BackgroundJob", "Abbrechen"));
}

BackgroundJob::~BackgroundJob() {
  // Waiting after the cancel keeps the worker from running on past this object.
  if (!Running()) return;
  token_.Cancel();
  program_.Gui.WaitJob(job_);
}

void BackgroundJob::Start(const std::string& message, Work work, Done done) {
  Begin(Kind::kFiles, message, std::move(work), std::move(done));
}

void BackgroundJob::StartStep(const std::string& message, Work work, Done done) {
  Begin(Kind::kStep, message, std::move(work), std::move(done));
}

void BackgroundJob::Begin(Kind kind, const std::string& message, Work work, Done done) {
  gui::Toolkit& gui = program_.Gui;
  kind_ = kind;
  // A new token for each job, so the previous job's cancel does not carry over to this one.
  token_ = CancelToken::Make();
  cancelled_ = false;
  done_ = std::move(done);
  progress_.Restart();
  // Remembered so that Finish clears only status text it set itself; a step started with "" leaves
  // the existing text alone.
  hasMessage_ = !message.empty();
  if (hasMessage_) gui.SetStatusText(program_.MainWindow, message);
  gui.SetProgress(program_.MainWindow, 0.0);
  gui.Show(CancelButton);
  gui.Enable(CancelButton);

  // The context is built from the token just made, so Cancel reaches this job. UpdateCommands runs
  // after job_ is set, so it sees Running() as true.
  job_ = gui.StartJob([work = std::move(work), context = progress_.Context(token_)] { work(context); });
  program_.UpdateCommands();
}

void BackgroundJob::Cancel() {
  // Repeated clicks and calls made with no job running do nothing.
  if (!Running() || cancelled_) return;
  cancelled_ = true;
  token_.Cancel();
  program_.Gui.Disable(CancelButton);
}

void BackgroundJob::Finish() {
  gui::Toolkit& gui = program_.Gui;
  job_ = gui::kNoGadget;
  gui.Hide(CancelButton);
  gui.SetProgress(program_.MainWindow, -1.0);
  if (hasMessage_) gui.SetStatusText(program_.MainWindow, "");
  // done is moved to a local and done_ emptied before the call, so a done that starts the next job
  // can store its own callback without destroying the one that is running.
  const Done done = std::move(done_);
  done_ = {};
  if (kind_ == Kind::kFiles) {
    // The commands come back before done tells what was written.
    program_.UpdateCommands();
    if (done) done(cancelled_);
    return;
  }
  // The dialog is held until done has shown the next one (or this one again).
  finishingStep_ = true;
  struct Release {
    BackgroundJob& job;
    ~Release() { job.finishingStep_ = false; }
  } release{*this};
  if (done) done(cancelled_);
  // Cleared before UpdateCommands, so the commands see the dialog released.
  finishingStep_ = false;
  program_.UpdateCommands();
}

void BackgroundJob::Update() {
  if (!Running()) return;
  gui::Toolkit& gui = program_.Gui;
  switch (gui.EventKind()) {
    case gui::EventId::kTimerTick:
      progress_.Show(gui, program_.MainWindow);
      break;
    case gui::EventId::kAction:
      if (gui.EventSource() == CancelButton) Cancel();
      break;
    case gui::EventId::kJobDone:
      // Only the completion of this job ends it; other jobs' events fall through.
      if (gui.EventSource() == job_) Finish();
      break;
    default:
      break;
  }
}

}  // namespace vundral::ui
