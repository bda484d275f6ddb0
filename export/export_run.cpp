#include "export/export_run.h"

#include <new>

#include "io/atomic_file.h"
#include "io/export_transaction.h"
#include "export/settings_file.h"
#include "export/stale_frames.h"

namespace vundral::settings {

Expected<std::vector<std::string>> ExportWithSettings(const TWaterTexture& texture, const DrawSettings& drawn,
                                                      const TextureSettings& wanted, const TImage* reference,
                                                      const std::string& stem, const ExecutionContext& context,
                                                      std::vector<std::string>* replaced) {
  ExportTransaction transaction;
  // One exporter per set: another one's files cannot mix into this set.
  if (Status s = transaction.LockSet(stem, ExportTransaction::kLockWaitMilliseconds, context.Cancel); !s) return s;
  auto written =
      ExportTexture(texture, drawn, wanted.Pipeline.Draw, wanted.Export, reference, stem, context, &transaction);
  if (!written) return written;
  try {
    if (wanted.Export.WriteSettingsFile) {
      const std::string json = SettingsFileName(stem);
      const std::string text = SettingsText(wanted, MotionScale(texture), texture.MaxDeviation);
      if (Status s = WriteFileAtomically(json, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                                         &transaction);
          !s)
        return s;
      written.Value().push_back(json);
    }
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kUnnamed);
  }
  // The frames layout's old frames and motion frames that the new set no
  // longer has go with the new set, so that the files on disk are the ones
  // its settings file names.
  try {
    if (wanted.Export.Layout == ExportLayout::kFrames) {
      for (const std::string& path : StaleFrameFiles(stem, written.Value())) transaction.RemoveAfterCommit(path);
    }
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kUnnamed);
  }
  // The last moment a cancel changes nothing.
  if (context.Cancelled()) return Cancelled();
  if (Status s = transaction.Commit(); !s) return s;
  if (replaced) *replaced = transaction.TakeReplaced();
  return written;
}

std::vector<std::string> ExportFiles(const TextureSettings& s, const std::string& stem) {
  std::vector<std::string> files = ExportPictureFiles(s.Export, s.Pipeline.Water.Frames, stem);
  if (s.Export.Preview != PreviewFormat::kNone) files.push_back(PreviewFile(s.Export.Preview, stem));
  if (s.Export.WriteSettingsFile) files.push_back(SettingsFileName(stem));
  return files;
}

}  // namespace vundral::settings
