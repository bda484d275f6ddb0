#include "ui/menu.h"

#include <memory>
#include <vector>

#include "engine/frame_names.h"
#include "platform/translation.h"
#include "ui/error_text.h"
#include "ui/background_job.h"
#include "ui/feedback.h"
#include "ui/replace_question.h"
#include "ui/settings_export.h"
#include "ui/settings_load.h"
#include "ui/settings_blur.h"
#include "ui/settings_draw.h"
#include "ui/settings_water.h"
#include "ui/werkbank.h"
#include "ui/view_menu.h"

namespace vundral::ui {

using gui::Tr;

TMenu::TMenu(Program& program) : program_(program) {
  gui::Toolkit& gui = program.Gui;
  const gui::Gadget window = program.MainWindow;

  program.MenuFile = gui.CreateMenuItem(Tr("TMenu", "&Datei"), 0, window);
  program.MenuItemSaveFrames =
      gui.CreateMenuItem(Tr("TMenu", "&Frames Speichern..."), cFileSaveFrames, program.MenuFile);
  gui.Disable(program.MenuItemSaveFrames);
  program.MenuItemSaveStrip =
      gui.CreateMenuItem(Tr("TMenu", "&Strip Speichern..."), cFileSaveStrip, program.MenuFile);
  gui.Disable(program.MenuItemSaveStrip);
  program.MenuItemExport = gui.CreateMenuItem(gui::Tr("TMenu", "E&xportieren..."), cFileExport, program.MenuFile);
  gui.Disable(program.MenuItemExport);
  program.MenuItemLoadSettings =
      gui.CreateMenuItem(gui::Tr("TMenu", "Einstellungen &laden..."), cFileLoadSettings, program.MenuFile);
  gui.CreateMenuItem("", 0, program.MenuFile);
  gui.CreateMenuItem(Tr("TMenu", "Be&enden"), cFileExit, program.MenuFile);

  program.MenuTexture = gui.CreateMenuItem(Tr("TMenu", "&Textur"), 0, window);
  gui.CreateMenuItem(Tr("TMenu", "&Wasser"), cSettingsWater, program.MenuTexture);
  program.MenuItemBlur = gui.CreateMenuItem(Tr("TMenu", "&Weichzeichner"), cSettingsBlur, program.MenuTexture);
  gui.Disable(program.MenuItemBlur);
  program.MenuItemDraw = gui.CreateMenuItem(Tr("TMenu", "&Zeichnen"), cSettingsDraw, program.MenuTexture);
  gui.Disable(program.MenuItemDraw);

  BuildViewMenu();
  // The view controls follow the Werkbank's items in the same menu.
  program.ViewMenu = std::make_unique<TViewMenu>(program);

  gui.UpdateWindowMenu(window);
}

void TMenu::BuildViewMenu() {
  gui::Toolkit& gui = program_.Gui;
  program_.MenuView = gui.CreateMenuItem(Tr("TMenu", "&Ansicht"), 0, program_.MainWindow);
  program_.MenuItemWerkbank = gui.CreateMenuItem(Tr("TMenu", "&Werkbank"), cViewWerkbank, program_.MenuView);
  gui.SetButtonState(program_.MenuItemWerkbank, 0);
  gui.SetShortcut(program_.MenuItemWerkbank, "F9");
  gui.CreateMenuItem("", 0, program_.MenuView);
  program_.MenuItemUndo = gui.CreateMenuItem(Tr("TMenu", "&Rückgängig"), cViewUndo, program_.MenuView);
  gui.SetShortcut(program_.MenuItemUndo, "Ctrl+Z");
  gui.Disable(program_.MenuItemUndo);
  program_.MenuItemRedo = gui.CreateMenuItem(Tr("TMenu", "Wieder&herstellen"), cViewRedo, program_.MenuView);
  gui.SetShortcut(program_.MenuItemRedo, "Ctrl+Shift+Z;Ctrl+Y");
  gui.Disable(program_.MenuItemRedo);
}

void TMenu::Update() {
  gui::Toolkit& gui = program_.Gui;
  if (gui.EventKind() != gui::EventId::kMenuAction) return;
  switch (gui.EventData()) {
    case cFileSaveFrames:
      SaveFrames();
      break;
    case cFileSaveStrip:
      SaveStrip();
      break;
    case cFileExport:
      program_.ExportDialog->PopUp();
      break;
    case cFileLoadSettings:
      LoadSettings(program_);
      break;
    case cFileExit:
      gui.Exit(0);  // ends the program at once, without asking
      break;
    case cSettingsWater:
      program_.WaterDialog->PopUp();
      break;
    case cSettingsBlur:
      program_.BlurDialog->PopUp();
      break;
    case cSettingsDraw:
      program_.DrawDialog->PopUp();
      break;
    case cViewWerkbank:
      if (program_.Werkbank) program_.Werkbank->Toggle();
      break;
    case cViewUndo:
      if (program_.Werkbank) program_.Werkbank->Undo();
      break;
    case cViewRedo:
      if (program_.Werkbank) program_.Werkbank->Redo();
      break;
    default:
      break;
  }
}

std::string TMenu::AskSavePath(const std::string& title) {
  return program_.Gui.RequestFile(
      gui::FileRequest{.Title = title, .Extensions = "png", .Save = true, .StartPath = ""});
}

bool TMenu::MayWrite(const std::string& title, const std::vector<std::string>& files) {
  const std::vector<std::string> existing = ExistingFiles(files);
  if (existing.empty()) return true;
  return program_.Gui.AskYesNo(program_.MainWindow, title, ReplaceQuestion(existing));
}

void TMenu::SaveFrames() {
  const std::string title = Tr("TMenu", "Frames speichern");
  const std::string path = AskSavePath(title);
  if (path.empty()) return;
  // The save requester appends ".png" when no extension was typed, so the
  // last four characters are the extension: wave.png and wave both give wave.
  const std::string prefix = WithoutExtension(path) + "_";
  const int frames = program_.CurrentTexture->Frames;
  std::vector<std::string> files;
  for (int i = 0; i < frames; ++i) files.push_back(FrameFileName(prefix, i, frames));
  if (!MayWrite(title, files)) return;
  const TWaterTexture* texture = program_.CurrentTexture.get();
  auto saved = std::make_shared<Status>();
  program_.Job->Start(
      "",
      [texture, prefix, saved](const ExecutionContext& context) {
        *saved = texture->SaveFrames(prefix, context);
      },
      [this, path, files, saved](bool /*cancelled*/) {
        if (!*saved && saved->Code() == ErrorCode::kCancelled) {
          NoteCancelled(program_);
        } else if (!*saved) {
          ReportSaveFailure(WithDetail(gui::Arg(Tr("TMenu", "Die Frames zu \"%1\" konnten nicht gespeichert werden: %2."),
                                     {path, ErrorText(*saved)}),
                                    *saved));
        } else {
          NoteWritten(program_, files);
        }
      });
}

void TMenu::SaveStrip() {
  const std::string title = Tr("TMenu", "Strip speichern");
  const std::string path = AskSavePath(title);
  if (path.empty()) return;
  const std::string name = WithoutExtension(path);
  if (!MayWrite(title, {name + ".png"})) return;
  const TWaterTexture* texture = program_.CurrentTexture.get();
  if (!MayWriteWide(title, (long long)texture->Width * texture->Frames)) return;
  auto saved = std::make_shared<Status>();
  program_.Job->Start(
      "",
      [texture, name, saved](const ExecutionContext& context) {
        *saved = texture->SaveStrip(name, context);
      },
      [this, name, saved](bool /*cancelled*/) {
        if (!*saved && saved->Code() == ErrorCode::kCancelled) {
          NoteCancelled(program_);
        } else if (!*saved) {
          ReportSaveFailure(WithDetail(gui::Arg(Tr("TMenu", "Die Datei \"%1\" konnte nicht gespeichert werden: %2."),
                                     {name + ".png", ErrorText(*saved, name + ".png")}),
                                    *saved));
        } else {
          NoteWritten(program_, {name + ".png"});
        }
      });
}

bool TMenu::MayWriteWide(const std::string& title, long long width) {
  // The export dialog's limit: many engines refuse larger textures.
  if (width <= TSettingsExport::cLargestSide) return true;
  return program_.Gui.AskYesNo(
      program_.MainWindow, title,
      gui::Arg(Tr("TMenu", "Der Strip wird %1 px breit. Über 16384 px: viele Engines lehnen das ab. Trotzdem "
                           "speichern?"),
               {std::to_string(width)}));
}

void TMenu::ReportSaveFailure(const std::string& text) {
  program_.Gui.ShowMessage(program_.MainWindow, Tr("TMenu", "Fehler beim Speichern"), text);
}

}  // namespace vundral::ui
