#include "ui/program.h"

#include <utility>

#include "ui/jobs.h"
#include "ui/menu.h"
#include "ui/settings_blur.h"
#include "ui/settings_draw.h"
#include "ui/settings_export.h"
#include "ui/settings_water.h"
#include "ui/werkbank.h"
#include "ui/view_menu.h"

namespace vundral::ui {

Program::Program(gui::Toolkit& gui, gui::Translation words) : Gui(gui), Words(std::move(words)) {}

// Out of line: the dialogs are complete types only here. The jobs go
// first, cancelled and waited for, while everything they read is still
// there; the owners that go after them find no jobs left to abandon.
Program::~Program() { Job.reset(); }

bool Program::JobRunning() const { return Job != nullptr && Job->Running(); }

bool Program::DialogOpen() const {
  return (WaterDialog && Gui.IsShown(WaterDialog->WaterWindow)) || (BlurDialog && Gui.IsShown(BlurDialog->BlurWindow)) ||
         (DrawDialog && Gui.IsShown(DrawDialog->DrawWindow)) ||
         (ExportDialog && Gui.IsShown(ExportDialog->ExportWindow)) ||
         // A dialog's step runs in the background with its window hidden.
         (Job && Job->HoldsDialog());
}

void Program::UpdateCommands() {
  const CommandState state = StateOf(*this);
  Commands.Apply(Gui, state);
  // The Werkbank's panel is held by a dialog as the menus are.
  if (Werkbank) {
    if (state.DialogOpen) {
      Gui.Disable(Werkbank->Dock);
    } else {
      Gui.Enable(Werkbank->Dock);
    }
  }
}

void Program::StateChanged() {
  UpdateCommands();
  States.Changed();
}

}  // namespace vundral::ui
