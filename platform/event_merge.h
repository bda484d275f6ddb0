// The one rule by which a toolkit backend merges queued events, shared by the
// Qt backend (platform/qt/event_queue) and the scripted test backend
// (tests/support/scripted_toolkit), so that the user interface sees the same
// events on both.
#pragma once

#include <algorithm>

#include "platform/gui.h"

namespace vundral::gui {

// A second tick or action of one source carries no news while the first is
// still waiting; a second paint would only draw the same picture again.
// Every other event is kept.
constexpr bool IsMergeable(EventId id) {
  return id == EventId::kTimerTick || id == EventId::kAction || id == EventId::kPaint;
}

// True when event is dropped on the way into a queue holding waiting: the
// waiting one of the same kind and source stands for both.
template <class Queue>
bool MergesIntoWaiting(const Queue& waiting, const Event& event) {
  return IsMergeable(event.Id) && std::any_of(waiting.begin(), waiting.end(), [&](const Event& queued) {
           return queued.Id == event.Id && queued.Source == event.Source;
         });
}

}  // namespace vundral::gui
