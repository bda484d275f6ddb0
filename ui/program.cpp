#include "ui/program.h"

#include "ui/background_job.h"
#include "ui/menu.h"
#include "ui/settings_blur.h"
#include "ui/settings_draw.h"
#include "ui/settings_export.h"
#include "ui/settings_water.h"
#include "ui/view_menu.h"

namespace vundral::ui {

Program::Program(gui::Toolkit& gui) : Gui(gui) {}

// Out of line: the dialogs are complete types only here.
Program::~Program() = default;

bool Program::JobRunning() const { return Job != nullptr && Job->Running(); }

void Program::EnableSaving(bool enabled) {
  for (const gui::Gadget item : {MenuItemSaveStrip, MenuItemSaveFrames, MenuItemExport}) {
    if (enabled) {
      Gui.Enable(item);
    } else {
      Gui.Disable(item);
    }
  }
}

}  // namespace vundral::ui
