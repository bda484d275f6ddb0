#include "ui/background_job.h"

#include <utility>

#include "platform/translation.h"
#include "ui/program.h"

namespace vundral::ui {

using gui::Tr;

BackgroundJob::BackgroundJob(Program& program)
    : program_(program), permille_(std::make_shared<std::atomic<int>>(0)) {
  CancelButton = program.Gui.CreateStatusButton(program.MainWindow, Tr("BackgroundJob", "Abbrechen"));
}

BackgroundJob::~BackgroundJob() {
  if (!Running()) return;
  token_.Cancel();
  program_.Gui.WaitJob(job_);
}

void BackgroundJob::Start(const std::string& message, Work work, Done done) {
  gui::Toolkit& gui = program_.Gui;
  token_ = CancelToken::Make();
  cancelled_ = false;
  done_ = std::move(done);
  permille_ = std::make_shared<std::atomic<int>>(0);
  shownPermille_ = 0;
  hasMessage_ = !message.empty();
  if (hasMessage_) gui.SetStatusText(program_.MainWindow, message);
  gui.SetProgress(program_.MainWindow, 0.0);
  gui.Show(CancelButton);
  gui.Enable(CancelButton);

  ExecutionContext context;
  context.Cancel = token_;
  // The bar shows whole percent; the worker only stores, the GUI thread reads on its ticks.
  context.OnProgress = [permille = permille_](double fraction) {
    permille->store(int(fraction * 1000.0), std::memory_order_relaxed);
  };
  job_ = gui.StartJob([work = std::move(work), context = std::move(context)] { work(context); });
  program_.UpdateCommands();
}

void BackgroundJob::Cancel() {
  if (!Running() || cancelled_) return;
  cancelled_ = true;
  token_.Cancel();
  program_.Gui.Disable(CancelButton);
}

void BackgroundJob::Update() {
  if (!Running()) return;
  gui::Toolkit& gui = program_.Gui;
  switch (gui.EventKind()) {
    case gui::EventId::kTimerTick: {
      const int permille = permille_->load(std::memory_order_relaxed);
      if (permille / 10 != shownPermille_ / 10) {
        gui.SetProgress(program_.MainWindow, permille / 1000.0);
        shownPermille_ = permille;
      }
      break;
    }
    case gui::EventId::kAction:
      if (gui.EventSource() == CancelButton) Cancel();
      break;
    case gui::EventId::kJobDone: {
      if (gui.EventSource() != job_) break;
      job_ = gui::kNoGadget;
      gui.Hide(CancelButton);
      gui.SetProgress(program_.MainWindow, -1.0);
      if (hasMessage_) gui.SetStatusText(program_.MainWindow, "");
      program_.UpdateCommands();
      const Done done = std::move(done_);
      done_ = {};
      if (done) done(cancelled_);
      break;
    }
    default:
      break;
  }
}

}  // namespace vundral::ui
