/*
 * Keeps undo and redo as two stacks of value sets. Push starts a new branch by clearing redo; Undo
 * and Redo each swap the current set onto the other stack.
 */
#include "ui/value_history.h"

namespace vundral::ui {

void ValueHistory::Push(const LiveValues& previous) {
  past_.push_back(previous);
  future_.clear();
}

LiveValues ValueHistory::Undo(const LiveValues& current) {
  // Callers check CanUndo first, because back() on an empty vector is undefined.
  LiveValues previous = past_.back();
  past_.pop_back();
  future_.push_back(current);
  return previous;
}

LiveValues ValueHistory::Redo(const LiveValues& current) {
  // Callers check CanRedo first, for the same reason.
  LiveValues next = future_.back();
  future_.pop_back();
  past_.push_back(current);
  return next;
}

}  // namespace vundral::ui
