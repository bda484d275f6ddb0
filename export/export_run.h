// The whole export of a drawn texture, as the command-line tool and the
// desktop program's export dialog run it: the pictures of the layout, the
// preview, and the settings file.
#pragma once

#include <string>
#include <vector>

#include "export/export.h"
#include "model/texture_settings.h"

namespace vundral::settings {

// texture.Image shows drawn; wanted says what to write (its draw settings may
// differ from drawn in the normal convention, say: the frames are then shaded
// again from the kept fields, texture.Image staying as it is). The settings
// file, when wanted.Export asks for one, records wanted with its Seed (the
// random state before the texture was created; set it). Files go to
// "<stem>.png" / "<stem>_<n>.png", "<stem>.webp" / "<stem>.gif" and
// "<stem>.json"; the paths written come back in that order.
//
// All or nothing: every file is written completely to a temporary file
// first, and only then are they renamed over the old ones, one after the
// other (export_transaction.h). A failure or a cancel before that changes no
// file; a failure among the renames says which files are new and which
// old. replaced (may be null) receives the paths that existed before and
// have been replaced.
Expected<std::vector<std::string>> ExportWithSettings(const TWaterTexture& texture, const DrawSettings& drawn,
                                                      const TextureSettings& wanted, const TImage* reference,
                                                      const std::string& stem, const ExecutionContext& context,
                                                      std::vector<std::string>* replaced = nullptr);

// The files ExportWithSettings writes for these settings, in its order.
std::vector<std::string> ExportFiles(const TextureSettings& settings, const std::string& stem);

}  // namespace vundral::settings
