// The program's jobs on a worker thread, one at a time: a save or an export,
// or the long step of one of the settings dialogs (making the water,
// filtering, drawing). While one runs, the status bar shows its message, a
// progress bar with the percentage (JobProgress, the one progress channel)
// and an "Abbrechen" button; the preview keeps playing.
//
// A save or export leaves the menus usable, except the commands that would
// touch the texture being written (the save items, the export, loading
// settings and the Textur menu; Program::UpdateCommands decides that from
// Running()). A dialog's step keeps the dialog modal: its window is hidden,
// but the menus and the Werkbank stay held (HoldsDialog) until the step's
// done callback has shown the next dialog or the same one again.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "core/execution_context.h"
#include "platform/gui.h"
#include "ui/job_progress.h"

namespace vundral::ui {

struct Program;

class BackgroundJob {
 public:
  // Runs on the worker: reads only what the disabled commands would change.
  using Work = std::function<void(const ExecutionContext&)>;
  // Runs on the GUI thread once the work has returned; cancelled tells that
  // "Abbrechen" was clicked while it ran (the work may have finished anyway).
  using Done = std::function<void(bool cancelled)>;

  explicit BackgroundJob(Program& program);
  // A job still running is cancelled and waited for: the work reads the
  // program's texture.
  ~BackgroundJob();
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  bool Running() const { return job_ != gui::kNoGadget; }
  // Starts a save or export; message is the status text while it runs.
  void Start(const std::string& message, Work work, Done done);
  // Starts a dialog's step: the same, but the dialog stays modal until done
  // has returned. message "" shows no status text, only the progress bar.
  // The work must leave the program's texture alone: it makes a new one, or
  // changes a copy sharing its fields, which done puts in its place.
  void StartStep(const std::string& message, Work work, Done done);
  // A dialog's step runs, or its done callback does.
  bool HoldsDialog() const { return (Running() && kind_ == Kind::kStep) || finishingStep_; }
  // Asks the running work to stop; it leaves the files as they were.
  void Cancel();
  // Follows the progress on every tick, takes the cancel button and the
  // job's end.
  void Update();

  gui::Gadget CancelButton = gui::kNoGadget;

 private:
  enum class Kind { kFiles, kStep };
  void Begin(Kind kind, const std::string& message, Work work, Done done);
  void Finish();

  Program& program_;
  gui::Gadget job_ = gui::kNoGadget;
  Kind kind_ = Kind::kFiles;
  CancelToken token_;
  JobProgress progress_;
  bool cancelled_ = false;
  bool finishingStep_ = false;
  bool hasMessage_ = false;
  Done done_;
};

}  // namespace vundral::ui
