// The text of a refused settings file (the kSettings* codes of
// core/status.h): one sentence naming the file, the key at fault and what it
// takes, in words' language. messages/error_text.h calls it for those
// codes, so the desktop program's message box and the command-line tool's
// English line come from the same words.
#pragma once

#include <string>

#include "core/status.h"
#include "messages/translation.h"

namespace vundral::ui {

// E.g. "Die Einstellungsdatei „a.json“ ist ungültig: „width“ nimmt eine ganze
// Zahl von 1 bis 4096, nicht 0." Only for the kSettings* codes.
std::string SettingsErrorText(const gui::Translation& words, const Error& error);

}  // namespace vundral::ui
