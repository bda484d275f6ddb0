// Undo and redo over whole sets of values: each step is the set before a
// settled change. Plain values in ui/ rather than Qt's undo stack: the
// scripted tests run it, and a step is a value, not a command to replay.
#pragma once

#include <cstddef>
#include <vector>

#include "ui/live_recompute.h"

namespace vundral::ui {

class ValueHistory {
 public:
  // Records that current replaced previous.
  void Push(const LiveValues& previous);
  bool CanUndo() const { return !past_.empty(); }
  bool CanRedo() const { return !future_.empty(); }
  // How many steps can be undone.
  std::size_t Steps() const { return past_.size(); }
  // The set to go back to from current; current becomes redoable.
  LiveValues Undo(const LiveValues& current);
  LiveValues Redo(const LiveValues& current);

 private:
  std::vector<LiveValues> past_;
  std::vector<LiveValues> future_;
};

}  // namespace vundral::ui
