// The German text of a refused settings file, for the desktop program's
// message box. The English one (settings::EnglishText) is the command-line
// tool's.
#pragma once

#include <string>

#include "settings/settings_file.h"

namespace vundral::ui {

// One or two sentences naming the file, the key at fault and what it takes,
// e.g. "Die Einstellungsdatei „a.json“ ist ungültig: „width“ nimmt eine ganze
// Zahl von 1 bis 4096, nicht 0."
std::string GermanSettingsProblemText(const settings::SettingsProblem& problem, const std::string& path);

}  // namespace vundral::ui
