// How far the running job has come: the one channel through which a job on
// a worker thread tells the main window's progress bar. The worker only
// stores (any thread, any engine loop); the GUI thread reads on its timer
// ticks and moves the bar when the whole percent changed, so a job never
// calls the toolkit.
#pragma once

#include <atomic>
#include <memory>

#include "core/execution_context.h"
#include "platform/gui.h"

namespace vundral::ui {

class JobProgress {
 public:
  JobProgress();

  // Back to zero for a new job. A context handed out before keeps writing
  // into the old job's value, which nobody reads any more.
  void Restart();
  // The context the job runs with: every core, the given token, and
  // progress stored here. Steps made of several engine calls split it with
  // ExecutionContext::Part.
  ExecutionContext Context(const CancelToken& cancel) const;
  // 0..1 as last reported; any thread.
  double Fraction() const;
  // On the GUI thread: shows the fraction on the progress bar of the window
  // (or a progress bar gadget) when its whole percent changed since the
  // last call.
  void Show(gui::Toolkit& gui, gui::Gadget bar);

 private:
  std::shared_ptr<std::atomic<int>> permille_;
  int shownPercent_ = 0;
};

}  // namespace vundral::ui
