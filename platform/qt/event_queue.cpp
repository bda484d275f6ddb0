/*
 * A first-in, first-out queue of events: Post drops an event that merges into one already waiting
 * and appends any other, and Pop hands them out oldest first.
 */
#include "platform/qt/event_queue.h"

#include "platform/event_merge.h"

namespace vundral::gui {

void EventQueue::Post(const Event& event) {
  if (MergesIntoWaiting(events_, event)) return;
  events_.push_back(event);
}

Event EventQueue::Pop() {
  Event event = events_.front();
  events_.pop_front();
  return event;
}

}  // namespace vundral::gui
