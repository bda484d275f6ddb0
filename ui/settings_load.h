// Datei > Einstellungen laden...: a settings file (written by the export or
// by the command-line tool) put into the dialogs, so that the next Wasser >
// Weiter > Weiter > Fertig makes exactly the texture of the file.
#pragma once

#include <string>

#include "ui/program.h"

namespace vundral::ui {

// Asks for a .json file and loads it.
void LoadSettings(Program& program);

// Reads the file and, when it is sound, fills every field and radio of the
// water, blur and draw dialogs (both colours, the reference picture in the
// reference mode), the export dialog's layout, columns, depth and normal
// convention, and sets the random source to the file's seed. Nothing is
// computed. A file that cannot be used is reported in a German message and
// changes nothing; false then.
bool LoadSettingsFile(Program& program, const std::string& path);

}  // namespace vundral::ui
