#include "platform/qt/event_queue.h"

#include <algorithm>

namespace vundral::gui {

namespace {

// A second tick or action of one source carries no news while the first is
// still waiting; a second paint would only draw the same picture again.
bool Merges(EventId id) {
  return id == EventId::kTimerTick || id == EventId::kAction || id == EventId::kPaint;
}

}  // namespace

void EventQueue::Post(const Event& event) {
  if (Merges(event.Id)) {
    const bool waiting = std::any_of(events_.begin(), events_.end(), [&](const Event& queued) {
      return queued.Id == event.Id && queued.Source == event.Source;
    });
    if (waiting) return;
  }
  events_.push_back(event);
}

Event EventQueue::Pop() {
  Event event = events_.front();
  events_.pop_front();
  return event;
}

}  // namespace vundral::gui
