// Where the user interface's events go. Each component says which gadgets
// it owns, for which kinds of event; an event goes to the one owner of its
// source, or, when the source has none, of the nearest gadget it was made
// in (a dialog owns its window and so every field in it, the Werkbank its
// dock). A component sees only its own gadgets' events, so the order in
// which the components were made does not matter.
//
// Two kinds are not routed but heard: the timer's ticks, and a field's
// lost focus, which has every dialog normalise its fields (water, blur,
// draw, export, as they were made). They go to everyone who listens for
// them, in the order they asked.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/gui.h"

namespace vundral::ui {

class EventRoutes {
 public:
  using Handler = std::function<void(const gui::Event& event)>;

  explicit EventRoutes(gui::Toolkit& gui) : gui_(gui) {}
  EventRoutes(const EventRoutes&) = delete;
  EventRoutes& operator=(const EventRoutes&) = delete;

  // The gadget's events of that kind go to handler; kind kNone: those of
  // every kind that has no route of its own. A gadget has one owner per
  // kind: a second route replaces the first.
  void Route(gui::Gadget gadget, gui::EventId kind, Handler handler);
  // The gadget's routes go (a job that has ended).
  void Unroute(gui::Gadget gadget);
  // Every event of a heard kind (kTimerTick, kLostFocus), in the order asked.
  void Listen(gui::EventId kind, Handler listener);
  static bool Heard(gui::EventId kind) {
    return kind == gui::EventId::kTimerTick || kind == gui::EventId::kLostFocus;
  }

  // Hands the event to its owner, or a heard one to its listeners; false
  // when nobody takes it.
  bool Dispatch(const gui::Event& event) const;
  // The route a routed event would take, or null (for the tests).
  const Handler* Find(const gui::Event& event) const;

 private:
  gui::Toolkit& gui_;
  std::map<std::pair<gui::Gadget, gui::EventId>, Handler> routes_;
  std::vector<std::pair<gui::EventId, Handler>> listeners_;
};

}  // namespace vundral::ui
