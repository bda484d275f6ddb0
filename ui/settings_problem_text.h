// The message, in the interface's language, for a settings file the program
// refuses.
#pragma once

#include <string>

#include "settings/parameters.h"
#include "settings/settings_file.h"

namespace vundral::ui {

// What a settings-file key takes, from the parameter table: "eine ganze Zahl
// von 1 bis 4096", "eine Zahl von 0,1 bis 20", "none, average oder gauss",
// "eine Farbe \"#RRGGBB\"", ...
std::string AcceptsText(const settings::Parameter& parameter);

// One sentence naming the file, the key and the reason, e.g.
// `In der Datei "a.json" verlangt "width" eine ganze Zahl von 1 bis 4096, nicht 0.`
std::string SettingsProblemText(const settings::SettingsProblem& problem, const std::string& path);
// A combination of values that cannot make pictures (the reference mode
// without a picture, 16 bits outside the heightmap mode).
std::string SettingsConflictText(const settings::Conflict& conflict, const std::string& path);

}  // namespace vundral::ui
