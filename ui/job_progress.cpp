/*
 * Carries a job's progress as a shared atomic count of thousandths: the worker's OnProgress lambda
 * writes it and the GUI thread reads it, moving the bar only when the whole percent changes.
 */
#include "ui/job_progress.h"

namespace vundral::ui {

JobProgress::JobProgress() : permille_(std::make_shared<std::atomic<int>>(0)) {}

void JobProgress::Restart() {
  permille_ = std::make_shared<std::atomic<int>>(0);
  shownPercent_ = 0;
}

ExecutionContext JobProgress::Context(const CancelToken& cancel) const {
  ExecutionContext context;
  context.Cancel = cancel;
  context.OnProgress = [permille = permille_](double fraction) {
    permille->store(int(fraction * 1000.0), std::memory_order_relaxed);
  };
  return context;
}

double JobProgress::Fraction() const { return permille_->load(std::memory_order_relaxed) / 1000.0; }

void JobProgress::Show(gui::Toolkit& gui, gui::Gadget bar) {
  const int permille = permille_->load(std::memory_order_relaxed);
  // Fractions 0.457 and 0.459 store 457 and 459, both percent 45, so the second call leaves the
  // bar alone.
  if (permille / 10 == shownPercent_) return;
  shownPercent_ = permille / 10;
  gui.SetProgress(bar, permille / 1000.0);
}

}  // namespace vundral::ui
