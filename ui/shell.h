// The application shell: builds the main window with its preview canvas, the
// menu, the three dialogs and the export dialog, and runs the one main loop
// that hands every event to the owner of its gadget (ui/event_routes.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/gui.h"
#include "ui/program.h"

namespace vundral::ui {

class TMain {
 public:
  static constexpr int cWidth = 300;
  static constexpr int cHeight = 200;
  // The smallest client area: both menus stay in the bar and some of the
  // preview stays in sight.
  static constexpr int cMinWidth = 200;
  static constexpr int cMinHeight = 120;

  // Builds the user interface into program (whose variables must be empty).
  explicit TMain(Program& program);

  // The main loop; leaves only through gui::ExitRequest (thrown by Exit).
  [[noreturn]] void Run();
  // Waits for one event and hands it to its owner: the shell's own are a
  // tick (it repaints the preview canvas), a paint (it draws the preview)
  // and the main window's close box (it ends the program). An exception
  // that escapes the handling (other than gui::ExitRequest) becomes a message
  // box, and the loop goes on.
  void RunOnce();
  // Whether the timer should tick now (UpdateTimer sets it so whenever the
  // program is told of a change).
  bool TimerWanted() const;

  gui::Gadget Timer = gui::kNoGadget;
  // The animation frame the preview shows, and the clock time after which it
  // moves on; never reset when the texture is replaced.
  std::int32_t Frame = 0;
  std::int32_t FrameTime = 0;

 private:
  void HandleEvent();
  void DrawPreview();
  void ReportEscaped(const std::string& sentence, const std::string& detail);
  // Runs the timer only while something on screen moves or is being worked
  // on: the preview playing, the Werkbank settling or computing, a save or
  // export in the background. A paused preview or an empty window wakes
  // nobody; what changes it asks for its own redraw.
  void UpdateTimer();

  Program& program_;
  bool timerRunning_ = true;  // a timer ticks from its creation
};

}  // namespace vundral::ui
