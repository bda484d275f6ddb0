// The German text of a refused settings file, for the desktop program's
// message box. The English one (settings::EnglishText) is the command-line
// tool's.
#pragma once

#include <string>

#include "settings/parameters.h"
#include "settings/settings_file.h"

namespace vundral::ui {

// One or two sentences naming the file, the key at fault and what it takes,
// e.g. "Die Einstellungsdatei „a.json“ ist ungültig: „width“ nimmt eine ganze
// Zahl von 1 bis 4096, nicht 0."
std::string GermanSettingsProblemText(const settings::SettingsProblem& problem, const std::string& path);
// A combination of values the file holds that cannot make pictures (the
// reference mode without a picture, 16 bits outside the heightmap mode), in
// the same form.
std::string GermanSettingsConflictText(const settings::Conflict& conflict, const std::string& path);

}  // namespace vundral::ui
