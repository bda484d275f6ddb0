/*
 * Shows one long step in the status bar: the constructor sets the message, Context maps each
 * call's progress into the bar, and Finish clears both once.
 */
#include "ui/long_step.h"

#include <utility>

namespace vundral::ui {

LongStep::LongStep(gui::Toolkit& gui, gui::Gadget window, std::string message)
    : gui_(gui), window_(window), hasMessage_(!message.empty()) {
  if (hasMessage_) gui_.SetStatusText(window_, message);
}

LongStep::~LongStep() { Finish(); }

ExecutionContext LongStep::Context(double from, double to) {
  ExecutionContext context;
  context.OnProgress = [this, from, to](double fraction) {
    // With from 0.5, to 1.0 and fraction 0.4, the bar shows 0.7.
    gui_.SetProgress(window_, from + (to - from) * fraction);
  };
  return context;
}

void LongStep::Finish() {
  if (finished_) return;
  finished_ = true;
  if (hasMessage_) gui_.SetStatusText(window_, "");
  gui_.SetProgress(window_, -1.0);
}

}  // namespace vundral::ui
