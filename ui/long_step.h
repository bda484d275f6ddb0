// A long engine step as the user sees it: a wait message in the main
// window's status bar and the status bar's progress bar, both visible before
// the step starts and removed when it ends.
#pragma once

#include <string>

#include "core/execution_context.h"
#include "platform/gui.h"

namespace vundral::ui {

class LongStep {
 public:
  // message "" shows no status text, only the progress bar.
  LongStep(gui::Toolkit& gui, gui::Gadget window, std::string message);
  ~LongStep();
  LongStep(const LongStep&) = delete;
  LongStep& operator=(const LongStep&) = delete;

  // A context on every core whose progress maps the fraction of one engine
  // call into [from, to] of the whole step, for steps made of several calls.
  ExecutionContext Context(double from = 0.0, double to = 1.0);
  // Clears the status text (when one was shown) and hides the progress bar;
  // the destructor does it if nobody did before.
  void Finish();

 private:
  gui::Toolkit& gui_;
  gui::Gadget window_;
  bool hasMessage_;
  bool finished_ = false;
};

}  // namespace vundral::ui
