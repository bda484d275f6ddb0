// A save or an export on a worker thread, one at a time. While it runs, the
// status bar shows its message, a progress bar with the percentage and an
// "Abbrechen" button; the preview keeps playing and the menus stay usable,
// except the commands that would touch the texture being written (the save
// items, the export, loading settings and the Textur menu; Program::
// UpdateCommands decides that from Running()).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "core/execution_context.h"
#include "platform/gui.h"

namespace vundral::ui {

struct Program;

class BackgroundJob {
 public:
  // Runs on the worker: reads only what the disabled commands would change.
  using Work = std::function<void(const ExecutionContext&)>;
  // Runs on the GUI thread once the work has returned; cancelled tells that
  // "Abbrechen" was clicked while it ran.
  using Done = std::function<void(bool cancelled)>;

  explicit BackgroundJob(Program& program);
  // A job still running is cancelled and waited for: the work reads the
  // program's texture.
  ~BackgroundJob();
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  bool Running() const { return job_ != gui::kNoGadget; }
  // Starts the work; message is the status text while it runs.
  void Start(const std::string& message, Work work, Done done);
  // Asks the running work to stop; it leaves the files as they were.
  void Cancel();
  // Follows the progress on every tick, takes the cancel button and the
  // job's end.
  void Update();

  gui::Gadget CancelButton = gui::kNoGadget;

 private:
  Program& program_;
  gui::Gadget job_ = gui::kNoGadget;
  CancelToken token_;
  std::shared_ptr<std::atomic<int>> permille_;
  int shownPermille_ = -1;
  bool cancelled_ = false;
  bool hasMessage_ = false;
  Done done_;
};

}  // namespace vundral::ui
