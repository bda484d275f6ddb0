// The window style every settings dialog is made with.
#pragma once

#include "platform/gui.h"

namespace vundral::ui {

// A titled window of a given client size, hidden until PopUp, centred.
inline constexpr int kDialogStyle = gui::WindowStyle::kTitleBar | gui::WindowStyle::kClientSize |
                                    gui::WindowStyle::kHidden | gui::WindowStyle::kCentered;

}  // namespace vundral::ui
