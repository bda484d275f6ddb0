/*
 * Exports a texture and, when the wanted export settings ask for one, writes a settings file under
 * the same stem, returning the names of all files written. ExportFiles builds a list of file names
 * from the settings alone, writing nothing.
 */
#include "settings/export_run.h"

#include "settings/settings_file.h"

namespace vundral::settings {

Expected<std::vector<std::string>> ExportWithSettings(const TWaterTexture& texture, const DrawSettings& drawn,
                                                      const TextureSettings& wanted, const TImage* reference,
                                                      const std::string& stem, const ExecutionContext& context) {
  auto written = ExportTexture(texture, drawn, wanted.Pipeline.Draw, wanted.Export, reference, stem, context);
  // A failed export, or one without a settings file, returns exactly as ExportTexture gave it; a
  // failed settings write returns only its status, without the list of pictures already written.
  if (!written || !wanted.Export.WriteSettingsFile) return written;
  const std::string json = SettingsFileName(stem);
  if (Status s = WriteSettingsFile(json, wanted); !s) return s;
  written.Value().push_back(json);
  return written;
}

std::vector<std::string> ExportFiles(const TextureSettings& s, const std::string& stem) {
  std::vector<std::string> files = ExportPictureFiles(s.Export, s.Pipeline.Water.Frames, stem);
  if (s.Export.Preview != PreviewFormat::kNone) files.push_back(PreviewFile(s.Export.Preview, stem));
  if (s.Export.WriteSettingsFile) files.push_back(SettingsFileName(stem));
  return files;
}

}  // namespace vundral::settings
