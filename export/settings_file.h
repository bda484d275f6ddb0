// Settings files: a texture's settings as JSON, with every parameter of the
// table under its key, and, for importers, the sheet's geometry and the
// program. Reading takes the keys a file has over the settings given and
// checks every value as the command line does. Refusals are errors of
// core/status.h; their words are made at the edge (messages/error_text.h), in
// German for the desktop program and in English for the command-line tool.
#pragma once

#include <cstddef>
#include <string>

#include "core/execution_context.h"
#include "core/status.h"

#include "model/texture_settings.h"

namespace vundral::settings {

// The largest settings file that is read: a file the program wrote is about
// 1 KiB. A longer one (or an endless one: /dev/zero, a pipe) is refused after
// reading at most one byte more.
inline constexpr std::size_t kSettingsFileCap = std::size_t(1) << 20;
// The deepest nesting of objects and arrays a settings file may have: the
// file itself is one object, "sheet" an object inside it. Deeper text is
// refused before any of it is built.
inline constexpr int kSettingsNestingLimit = 8;

// Reads a settings file's text over settings (keys the text leaves out keep
// their values there); on a failure settings is left as it was. A refused
// text is an error with a kSettings* code naming the key at fault, with
// name as its Path. Before the JSON is parsed the text is checked: at most
// kSettingsFileCap bytes, no NUL byte, UTF-8 (UTF-16 is named as such), at
// most kSettingsNestingLimit levels deep; no text (key or value) holds
// U+0000 (kSettingsNulInText, naming the key).
Status ReadSettingsText(const std::string& text, TextureSettings& settings, const std::string& name = {});
// The same for a file; kSettingsUnreadable when it cannot be read. Never
// blocks: a pipe without a writer reads as empty, one whose writer sends
// nothing is waited for until cancel (then Cancelled()).
Status ReadSettingsFile(const std::string& path, TextureSettings& settings, const CancelToken& cancel = {});
// A combination of values the settings hold that cannot make pictures
// (settings::FindConflict) as a kSettingsConflict error of the file at path.
Status CheckSettingsConflict(const TextureSettings& settings, const std::string& path);

// What a key that is no parameter takes: text (program, version), an object
// (sheet), or none (not a key of the format).
enum class MetadataValue { kNone, kText, kObject };
MetadataValue MetadataKeyTakes(const std::string& key);

// The file's text: the program and version, every parameter with a key (the
// seed as settings.Seed, 4660 when it has none), and the sheet an importer
// reads: frame width and height, frame count, columns and rows of each
// picture, frames per second of the animation; with motion vectors the
// object "motion_vectors": {"scale_texels_per_frame": S, "scale_uv":
// [S/W, S/H], "y": "up"|"down", "depth": 16|8, "kind": "steps"|"fit"}, S
// being motionScale (the largest whole step of the texture's waves,
// engine/motion_vectors.h); in the normal-map mode, with the texture's
// steepest slope D (its largest absolute slope component, > 0), the object
// "normal_map": {"steepest_slope": D, "scale": k}, k = strength / (√2 · D):
// nx = −k · (h[x, y] − h[x + 1, y]), ny = −k · (h[x, y] − h[x, y + 1]).
std::string SettingsText(const TextureSettings& settings, double motionScale = 0.0, double steepestSlope = 0.0);
// Writes SettingsText to path, replacing it atomically.
Status WriteSettingsFile(const std::string& path, const TextureSettings& settings, double motionScale = 0.0,
                         double steepestSlope = 0.0);

}  // namespace vundral::settings
