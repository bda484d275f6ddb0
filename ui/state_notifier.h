// Tells the listeners that a state of the program changed that is not the
// document's, yet the commands' enablement or the timer reads it: a dialog
// shown, hidden or held by its step, a job started or ended, the preview
// paused or playing, a Werkbank change pending or settled. Whoever changes
// such a state calls Changed; nobody looks for changes.
//
// While an event is being handed to its owner (Hold), the listeners run
// once, after the owner has returned: a dialog that hides its window and
// shows the next one in the same event is never seen with neither shown.
#pragma once

#include <functional>
#include <vector>

namespace vundral::ui {

class StateNotifier {
 public:
  // Runs on every change, in the order listened.
  void Listen(std::function<void()> listener);
  // At once, or, under a Hold, once the outermost Hold is released.
  void Changed();

  // While it lives, Changed waits. Release runs what waited; an exception
  // leaving the event ends the hold without running it (the next change
  // runs it).
  class Hold {
   public:
    explicit Hold(StateNotifier& notifier) : notifier_(notifier) { ++notifier_.held_; }
    ~Hold() {
      if (!released_) --notifier_.held_;
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    void Release();

   private:
    StateNotifier& notifier_;
    bool released_ = false;
  };

  // Whether a change waits for a hold's end (for the tests).
  bool Pending() const { return pending_; }

 private:
  void Run();

  std::vector<std::function<void()>> listeners_;
  int held_ = 0;
  bool pending_ = false;
  bool running_ = false;
  bool again_ = false;
};

}  // namespace vundral::ui
