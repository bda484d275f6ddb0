// The toolkit's own event queue. Qt delivers signals and window events in
// whatever order its loop produces them; the user interface takes them from
// here one at a time, with the merging rule applied on the way in.
#pragma once

#include <cstddef>
#include <deque>

#include "platform/gui.h"

namespace vundral::gui {

class EventQueue {
 public:
  // Drops what platform/event_merge.h merges into a waiting event; keeps
  // every other event.
  void Post(const Event& event);

  bool Empty() const { return events_.empty(); }
  std::size_t Size() const { return events_.size(); }
  // The oldest event. Must not be called on an empty queue.
  Event Pop();

 private:
  std::deque<Event> events_;
};

}  // namespace vundral::gui
