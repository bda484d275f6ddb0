#include "ui/settings_load.h"

#include <functional>

#include "io/image_io.h"
#include "messages/translation.h"
#include "model/parameters.h"
#include "export/settings_file.h"
#include "messages/error_text.h"
#include "ui/feedback.h"
#include "ui/reading_job.h"
#include "ui/settings_blur.h"
#include "ui/settings_draw.h"
#include "ui/settings_export.h"
#include "ui/settings_water.h"
#include "ui/werkbank.h"

namespace vundral::ui {

namespace {

// What was read, before anything changes.
struct ReadSettings {
  Status Outcome;
  TextureSettings Values;
};

bool Refuse(Program& program, const std::string& text) {
  program.Gui.ShowMessage(program.MainWindow, program.Words.Tr("LoadSettings", "Fehler beim Laden"), text);
  return false;
}

// The file is sound and its picture (in the reference mode) is read: every
// dialog takes the values.
void Apply(Program& program, const TextureSettings& read, std::unique_ptr<TImage> picture) {
  program.WaterDialog->SetValues(read.Pipeline.Water);
  program.BlurDialog->SetChoice(read.Pipeline.Blur, read.Pipeline.Radius);
  if (picture) program.Doc.PictureLoaded(std::move(picture), read.ReferencePath);
  program.DrawDialog->SetChoice(read.Pipeline.Draw);
  program.ExportDialog->SetChoice(read.Export, read.Pipeline.Draw.Normals);
  // The next "Weiter" of the water dialog draws its waves from the file's
  // seed; the Werkbank, observing, takes the file as one undo step.
  program.Doc.SettingsLoaded(read);
}

// The picture's refusal names the settings file as well.
bool RefusePicture(Program& program, const std::string& path, const TextureSettings& read,
                   const Expected<std::unique_ptr<TImage>>& loaded) {
  return Refuse(
      program,
      WithDetail(program.Words,
                 gui::Arg(program.Words.Tr(
                              "LoadSettings",
                              "Das Referenzbild \"%1\" der Einstellungsdatei \"%2\" konnte nicht geladen werden: %3."),
                          {read.ReferencePath, path, ErrorText(program.Words, loaded, read.ReferencePath)}),
                 loaded));
}

// After the settings file: its picture, then the dialogs; done(true) once
// they have the values.
void LoadPictureThenApply(Program& program, const std::string& path, const TextureSettings& read,
                          const std::function<void(bool)>& done) {
  if (Status s = settings::CheckSettingsConflict(read, path); !s)
    return done(Refuse(program, ErrorText(program.Words, s)));
  if (read.Pipeline.Draw.Mode != DrawMode::kReference) {
    Apply(program, read, nullptr);
    return done(true);
  }
  using Loaded = Expected<std::unique_ptr<TImage>>;
  const std::string picturePath = read.ReferencePath;
  ReadThen<Loaded>(
      program, picturePath, [picturePath](const CancelToken& cancel) { return LoadImage(picturePath, cancel); },
      [&program, path, read, done](Loaded loaded) {
        if (!loaded && loaded.AsStatus().Code() == ErrorCode::kCancelled) {
          NoteCancelled(program);
          return done(false);
        }
        if (!loaded) return done(RefusePicture(program, path, read, loaded));
        Apply(program, read, std::move(loaded).Value());
        done(true);
      });
}

}  // namespace

void LoadSettings(Program& program) {
  const std::string path =
      program.Gui.RequestFile(gui::FileRequest{.Title = program.Words.Tr("LoadSettings", "Einstellungen laden"),
                                               .Extensions = "json",
                                               .Save = false,
                                               .StartPath = ""});
  if (path.empty()) return;
  // A settings file or picture that is a pipe is read on the background
  // job, so that the window answers (and can cancel) while it waits.
  ReadThen<ReadSettings>(
      program, path,
      [path](const CancelToken& cancel) {
        ReadSettings r;
        r.Outcome = settings::ReadSettingsFile(path, r.Values, cancel);
        return r;
      },
      [&program, path](ReadSettings r) {
        if (!r.Outcome && r.Outcome.Code() == ErrorCode::kCancelled) return NoteCancelled(program);
        if (!r.Outcome) {
          Refuse(program, ErrorText(program.Words, r.Outcome));
          return;
        }
        LoadPictureThenApply(program, path, r.Values, [&program, path](bool loaded) {
          if (loaded) NoteLoaded(program, path);
        });
      });
}

bool LoadSettingsFile(Program& program, const std::string& path) {
  // Keys the file leaves out take their defaults, as on the command line.
  TextureSettings read;
  if (Status s = settings::ReadSettingsFile(path, read); !s) return Refuse(program, ErrorText(program.Words, s));
  if (Status s = settings::CheckSettingsConflict(read, path); !s) return Refuse(program, ErrorText(program.Words, s));

  // Everything that can fail comes before the first change: the picture of
  // the reference mode.
  std::unique_ptr<TImage> picture;
  if (read.Pipeline.Draw.Mode == DrawMode::kReference) {
    auto loaded = LoadImage(read.ReferencePath);
    if (!loaded) return RefusePicture(program, path, read, loaded);
    picture = std::move(loaded).Value();
  }
  Apply(program, read, std::move(picture));
  return true;
}

}  // namespace vundral::ui
