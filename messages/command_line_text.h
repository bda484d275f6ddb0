// The desktop program's own command line: its --help, --version and the
// message for an option it does not know, in the interface's language
// (German source texts, English from messages/translations/vundral_en.ts through
// the table of messages/english_texts.h, since these are printed before Qt starts).
#pragma once

#include <string>

#include "messages/translation.h"

namespace vundral::ui {

// What --help prints: the call, the options, where the manual is.
std::string ProgramHelpText(gui::Language language);
// What --version prints: "vundral 1.0".
std::string ProgramVersionText();
// One line for stderr: the option refused, and where to find the options.
std::string UnknownOptionText(gui::Language language, const std::string& option);

// The message box when the windows cannot be built, in the interface's
// language as installed.
std::string StartFailureTitle(const gui::Translation& words);
std::string StartFailureText(const gui::Translation& words);

}  // namespace vundral::ui
