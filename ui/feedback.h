// What a save, an export or a settings load did, told for a few seconds in
// the main window's status bar.
#pragma once

#include <string>
#include <vector>

#include "ui/program.h"

namespace vundral::ui {

constexpr int cFeedbackMs = 5000;

// "3 Dateien geschrieben: a.png, b.png, c.png" (the names without their
// folder; after three of them "…").
std::string WrittenText(const gui::Translation& words, const std::vector<std::string>& files);
void NoteWritten(Program& program, const std::vector<std::string>& files);
// The save or export was stopped: nothing new was written.
void NoteCancelled(Program& program);
// A dialog's step was stopped: the texture is as it was.
void NoteStepCancelled(Program& program);
void NoteLoaded(Program& program, const std::string& path);

}  // namespace vundral::ui
