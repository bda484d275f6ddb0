#include "ui/settings_load.h"

#include "platform/image/image_io.h"
#include "platform/translation.h"
#include "settings/parameters.h"
#include "settings/settings_file.h"
#include "ui/error_text.h"
#include "ui/feedback.h"
#include "ui/settings_blur.h"
#include "ui/settings_draw.h"
#include "ui/settings_export.h"
#include "ui/settings_water.h"
#include "ui/werkbank.h"

namespace vundral::ui {

using gui::Tr;

void LoadSettings(Program& program) {
  const std::string path = program.Gui.RequestFile(
      gui::FileRequest{.Title = Tr("LoadSettings", "Einstellungen laden"), .Extensions = "json", .Save = false,
                       .StartPath = ""});
  if (path.empty()) return;
  if (LoadSettingsFile(program, path)) NoteLoaded(program, path);
}

bool LoadSettingsFile(Program& program, const std::string& path) {
  gui::Toolkit& gui = program.Gui;
  auto refuse = [&](const std::string& text) {
    gui.ShowMessage(program.MainWindow, Tr("LoadSettings", "Fehler beim Laden"), text);
    return false;
  };

  // Keys the file leaves out take their defaults, as on the command line.
  TextureSettings read;
  if (Status s = settings::ReadSettingsFile(path, read); !s) return refuse(ErrorText(s));
  if (Status s = settings::CheckSettingsConflict(read, path); !s) return refuse(ErrorText(s));

  // Everything that can fail comes before the first change: the picture of
  // the reference mode.
  std::unique_ptr<TImage> picture;
  if (read.Pipeline.Draw.Mode == DrawMode::kReference) {
    auto loaded = LoadImage(read.ReferencePath);
    if (!loaded) {
      return refuse(WithDetail(
          gui::Arg(Tr("LoadSettings",
                      "Das Referenzbild \"%1\" der Einstellungsdatei \"%2\" konnte nicht geladen werden: %3."),
                   {read.ReferencePath, path, ErrorText(loaded, read.ReferencePath)}),
          loaded));
    }
    picture = std::move(loaded).Value();
  }

  program.WaterDialog->SetValues(read.Pipeline.Water);
  program.BlurDialog->SetChoice(read.Pipeline.Blur, read.Pipeline.Radius);
  if (picture) program.DrawDialog->SetReferencePicture(std::move(picture), read.ReferencePath);
  program.DrawDialog->SetChoice(read.Pipeline.Draw);
  program.ExportDialog->SetChoice(read.Export, read.Pipeline.Draw.Normals);
  // The next "Weiter" of the water dialog draws its waves from here.
  if (read.Seed) program.Random.SetState(*read.Seed);
  // The Werkbank takes the file as one undo step: in sight it recomputes at
  // once, hidden it shows the file's values whole when it opens.
  if (program.Werkbank) program.Werkbank->TakeSettings(read);
  return true;
}

}  // namespace vundral::ui
