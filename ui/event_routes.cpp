#include "ui/event_routes.h"

namespace vundral::ui {

void EventRoutes::Route(gui::Gadget gadget, gui::EventId kind, Handler handler) {
  routes_[{gadget, kind}] = std::move(handler);
}

void EventRoutes::Unroute(gui::Gadget gadget) {
  std::erase_if(routes_, [gadget](const auto& route) { return route.first.first == gadget; });
}

void EventRoutes::Listen(gui::EventId kind, Handler listener) { listeners_.emplace_back(kind, std::move(listener)); }

const EventRoutes::Handler* EventRoutes::Find(const gui::Event& event) const {
  // The source first, then what it was made in, outwards; a gadget's route
  // for the event's kind before its route for every kind.
  for (gui::Gadget gadget = event.Source; gadget != gui::kNoGadget; gadget = gui_.ParentOf(gadget)) {
    if (const auto it = routes_.find({gadget, event.Id}); it != routes_.end()) return &it->second;
    if (const auto it = routes_.find({gadget, gui::EventId::kNone}); it != routes_.end()) return &it->second;
  }
  return nullptr;
}

bool EventRoutes::Dispatch(const gui::Event& event) const {
  if (Heard(event.Id)) {
    bool heard = false;
    // By index, each through a copy: a listener may add listeners.
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
      if (listeners_[i].first != event.Id) continue;
      const Handler listener = listeners_[i].second;
      listener(event);
      heard = true;
    }
    return heard;
  }
  const Handler* found = Find(event);
  if (found == nullptr) return false;
  // A copy: the handler may change the routes (a job that ends leaves).
  const Handler handler = *found;
  handler(event);
  return true;
}

}  // namespace vundral::ui
