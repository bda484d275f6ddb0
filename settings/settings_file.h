// Settings files: a texture's settings as JSON, with every parameter of the
// table under its key, and, for importers, the sheet's geometry and the
// program. Reading takes the keys a file has over the settings given and
// checks every value as the command line does.
#pragma once

#include <optional>
#include <string>

#include "settings/texture_settings.h"

namespace vundral::settings {

// Why a settings file was refused: the kind, the key at fault (for the last
// three kinds), what the key takes, what the file says, and the reader's
// own words (the system's reason, or where the JSON breaks off).
struct SettingsProblem {
  enum class Kind {
    kUnreadable,   // missing, a folder, no permission: a runtime failure
    kNotJson,      // not a JSON text
    kNotAnObject,  // JSON, but not one object of keys
    kUnknownKey,
    kWrongType,
    kOutOfRange,
  };
  Kind What = Kind::kUnreadable;
  std::string Key;
  std::string Accepts;  // "an integer from 1 to 4096"
  std::string Found;    // the value as the file writes it
  std::string Detail;
  int SystemError = 0;  // kUnreadable: errno, for a text in another language
};

// One line in English naming the file, the key and the reason, e.g.
// `a.json: "width" takes an integer from 1 to 4096, not 0`.
std::string EnglishText(const SettingsProblem& problem, const std::string& path);

// Reads a settings file's text over settings (keys the text leaves out keep
// their values there); on a problem settings is left as it was.
std::optional<SettingsProblem> ReadSettingsText(const std::string& text, TextureSettings& settings);
std::optional<SettingsProblem> ReadSettingsFile(const std::string& path, TextureSettings& settings);

// The file's text: the program and version, every parameter with a key (the
// seed as settings.Seed, 4660 when it has none), and the sheet an importer
// reads: frame width and height, frame count, columns and rows of each
// picture, frames per second of the animation.
std::string SettingsText(const TextureSettings& settings);
// Writes SettingsText to path, replacing it atomically.
Status WriteSettingsFile(const std::string& path, const TextureSettings& settings);

}  // namespace vundral::settings
