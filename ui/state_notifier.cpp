#include "ui/state_notifier.h"

#include <utility>

namespace vundral::ui {

void StateNotifier::Listen(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

void StateNotifier::Changed() {
  if (held_ > 0) {
    pending_ = true;
    return;
  }
  Run();
}

void StateNotifier::Run() {
  // A listener that changes a state again (the Werkbank taking the dialogs'
  // texture) has the listeners run once more, after this round.
  if (running_) {
    again_ = true;
    return;
  }
  running_ = true;
  struct Reset {
    StateNotifier& n;
    ~Reset() { n.running_ = false; }
  } reset{*this};
  do {
    again_ = false;
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
      const std::function<void()> listener = listeners_[i];
      listener();
    }
  } while (again_);
}

void StateNotifier::Hold::Release() {
  if (released_) return;
  released_ = true;
  if (--notifier_.held_ > 0 || !notifier_.pending_) return;
  notifier_.pending_ = false;
  notifier_.Run();
}

}  // namespace vundral::ui
