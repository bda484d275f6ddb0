#include "ui/program.h"

#include "ui/menu.h"
#include "ui/settings_blur.h"
#include "ui/settings_draw.h"
#include "ui/settings_water.h"

namespace vundral::ui {

Program::Program(gui::Toolkit& gui) : Gui(gui) {}

// Out of line: the dialogs are complete types only here.
Program::~Program() = default;

}  // namespace vundral::ui
