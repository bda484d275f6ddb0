#include "ui/jobs.h"

#include <algorithm>
#include <utility>

#include "messages/translation.h"
#include "ui/program.h"

namespace vundral::ui {

JobManager::JobManager(Program& program) : program_(program) {
  CancelButton = program.Gui.CreateStatusButton(program.MainWindow, program_.Words.Tr("JobManager", "Abbrechen"));
  program.Routes.Route(CancelButton, gui::EventId::kAction, [this](const gui::Event&) {
    if (Running()) Cancel();
  });
  // The progress of a files job or step follows the ticks.
  program.Routes.Listen(gui::EventId::kTimerTick, [this](const gui::Event&) {
    if (Running()) progress_.Show(program_.Gui, program_.MainWindow);
  });
}

JobManager::~JobManager() {
  for (const Entry& e : jobs_) e.Job.Cancel.Cancel();
  for (const Entry& e : jobs_) program_.Gui.WaitJob(e.Handle);
}

gui::Gadget JobManager::Start(Request request) {
  gui::Toolkit& gui = program_.Gui;
  if (!request.Cancel.Cancellable()) request.Cancel = CancelToken::Make();
  ExecutionContext context;
  if (request.Kind == JobKind::kRecompute) {
    // The newest recompute replaces the running one: cancelled, and what it
    // would still tell (or told while held back) is dropped.
    for (Entry& e : jobs_) {
      if (e.Job.Kind != JobKind::kRecompute || e.Dropped) continue;
      e.Job.Cancel.Cancel();
      e.Dropped = true;
    }
    // Only recomputes are held back: whatever waits is an older one's.
    std::erase_if(deferred_, [](const Deferred& d) { return d.Handle != gui::kNoGadget; });
    context.Cancel = request.Cancel;
  } else {
    exclusiveKind_ = request.Kind;
    cancelled_ = false;
    progress_.Restart();
    context = progress_.Context(request.Cancel);
    hasMessage_ = !request.Message.empty();
    if (hasMessage_) gui.SetStatusText(program_.MainWindow, request.Message);
    gui.SetProgress(program_.MainWindow, 0.0);
    gui.Show(CancelButton);
    gui.Enable(CancelButton);
  }
  auto work = std::move(request.Work);
  const gui::Gadget handle = gui.StartJob(
      [work = std::move(work), context](const gui::JobNews& news) { work(context, news); });
  const bool exclusive = request.Kind != JobKind::kRecompute;
  jobs_.push_back(Entry{handle, std::move(request), false});
  // The job's news and end come here, and to nobody else.
  program_.Routes.Route(handle, gui::EventId::kJobDone, [this](const gui::Event& event) { Take(event); });
  if (exclusive) exclusive_ = handle;
  // The commands that would change what it reads stop; the timer follows
  // its progress (a recompute's too, on its owner's bar).
  program_.StateChanged();
  return handle;
}

void JobManager::Start(const std::string& message, Work work, Done done) {
  Request request;
  request.Kind = JobKind::kFiles;
  request.Message = message;
  request.Work = [work = std::move(work)](const ExecutionContext& c, const gui::JobNews&) { work(c); };
  request.OnDone = std::move(done);
  Start(std::move(request));
}

void JobManager::StartStep(const std::string& message, Work work, Done done) {
  Request request;
  request.Kind = JobKind::kStep;
  request.Message = message;
  request.Work = [work = std::move(work)](const ExecutionContext& c, const gui::JobNews&) { work(c); };
  request.OnDone = std::move(done);
  Start(std::move(request));
}

int JobManager::RunningRecomputes() const {
  return int(std::count_if(jobs_.begin(), jobs_.end(),
                           [](const Entry& e) { return e.Job.Kind == JobKind::kRecompute && !e.Dropped; }));
}

JobManager::Entry* JobManager::Find(gui::Gadget handle) {
  for (Entry& e : jobs_)
    if (e.Handle == handle) return &e;
  return nullptr;
}

void JobManager::Cancel() {
  if (!Running() || cancelled_) return;
  cancelled_ = true;
  if (Entry* e = Find(exclusive_)) e->Job.Cancel.Cancel();
  program_.Gui.Disable(CancelButton);
}

void JobManager::AfterExclusive(const void* owner, std::function<void()> fn) {
  if (!Running()) {
    fn();
    return;
  }
  deferred_.push_back(Deferred{gui::kNoGadget, owner, std::move(fn)});
}

void JobManager::Abandon(const void* owner) {
  gui::Toolkit& gui = program_.Gui;
  std::erase_if(deferred_, [&](const Deferred& d) { return d.Owner == owner; });
  for (const Entry& e : jobs_)
    if (e.Job.Owner == owner) e.Job.Cancel.Cancel();
  for (const Entry& e : jobs_) {
    if (e.Job.Owner != owner) continue;
    gui.WaitJob(e.Handle);
    program_.Routes.Unroute(e.Handle);
    if (e.Handle == exclusive_) {
      exclusive_ = gui::kNoGadget;
      gui.Hide(CancelButton);
      gui.SetProgress(program_.MainWindow, -1.0);
      if (hasMessage_) gui.SetStatusText(program_.MainWindow, "");
    }
  }
  std::erase_if(jobs_, [&](const Entry& e) { return e.Job.Owner == owner; });
}

void JobManager::Deliver(const Entry& entry, std::function<void()> fn) {
  // A save or export reads the program's texture, and a step's result is
  // put in place by its done: a recompute's result waits until it has ended.
  if (Running() && entry.Job.Kind == JobKind::kRecompute) {
    deferred_.push_back(Deferred{entry.Handle, entry.Job.Owner, std::move(fn)});
    return;
  }
  fn();
}

void JobManager::RunDeferred() {
  // The recomputes' news and ends first, in the order they came, then the
  // owners' AfterExclusive calls; any of them may start a files job again.
  while (!Running() && !deferred_.empty()) {
    auto it = std::find_if(deferred_.begin(), deferred_.end(),
                           [](const Deferred& d) { return d.Handle != gui::kNoGadget; });
    if (it == deferred_.end()) it = deferred_.begin();
    const std::function<void()> run = std::move(it->Run);
    deferred_.erase(it);
    run();
  }
}

void JobManager::FinishExclusive(const Entry& entry) {
  gui::Toolkit& gui = program_.Gui;
  exclusive_ = gui::kNoGadget;
  gui.Hide(CancelButton);
  gui.SetProgress(program_.MainWindow, -1.0);
  if (hasMessage_) gui.SetStatusText(program_.MainWindow, "");
  const Done& done = entry.Job.OnDone;
  if (entry.Job.Kind == JobKind::kFiles) {
    // The commands come back before done tells what was written.
    program_.StateChanged();
    if (done) done(cancelled_);
  } else {
    // The dialog is held until done has shown the next one (or this one again).
    finishingStep_ = true;
    struct Release {
      JobManager& jobs;
      ~Release() { jobs.finishingStep_ = false; }
    } release{*this};
    if (done) done(cancelled_);
    finishingStep_ = false;
    // The dialog's hold has ended.
    program_.StateChanged();
  }
  RunDeferred();
}

void JobManager::Take(const gui::Event& event) {
  Entry* found = Find(event.Source);
  // A job waited for (Abandon) may still have news queued.
  if (found == nullptr) return;
  if (event.Data == gui::kJobNews) {
    if (!found->Dropped && found->Job.OnNews) Deliver(*found, found->Job.OnNews);
    return;
  }
  const auto at = jobs_.begin() + (found - jobs_.data());
  const Entry ended = std::move(*at);
  jobs_.erase(at);
  program_.Routes.Unroute(ended.Handle);
  if (ended.Handle == exclusive_) {
    FinishExclusive(ended);
  } else if (!ended.Dropped && ended.Job.OnDone) {
    Deliver(ended, [done = ended.Job.OnDone, cancelled = ended.Job.Cancel.Cancelled()] { done(cancelled); });
  }
  // A recompute has ended (the timer may stop), or the deferred calls
  // have run.
  program_.StateChanged();
}

}  // namespace vundral::ui
