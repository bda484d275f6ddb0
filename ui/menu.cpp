#include "ui/menu.h"

#include "platform/translation.h"
#include "ui/error_text.h"
#include "ui/long_step.h"
#include "ui/save_path.h"
#include "ui/settings_export.h"
#include "ui/settings_load.h"
#include "ui/settings_blur.h"
#include "ui/settings_draw.h"
#include "ui/settings_water.h"

namespace vundral::ui {

TMenu::TMenu(Program& program) : program_(program) {
  gui::Toolkit& gui = program.Gui;
  const gui::Gadget window = program.MainWindow;

  program.MenuFile = gui.CreateMenuItem("&Datei", 0, window);
  program.MenuItemSaveFrames =
      gui.CreateMenuItem("&Frames Speichern...", cFileSaveFrames, program.MenuFile);
  gui.Disable(program.MenuItemSaveFrames);
  program.MenuItemSaveStrip =
      gui.CreateMenuItem("&Strip Speichern...", cFileSaveStrip, program.MenuFile);
  gui.Disable(program.MenuItemSaveStrip);
  program.MenuItemExport = gui.CreateMenuItem(gui::Tr("TMenu", "E&xportieren..."), cFileExport, program.MenuFile);
  gui.Disable(program.MenuItemExport);
  program.MenuItemLoadSettings =
      gui.CreateMenuItem(gui::Tr("TMenu", "Einstellungen &laden..."), cFileLoadSettings, program.MenuFile);
  gui.CreateMenuItem("", 0, program.MenuFile);
  gui.CreateMenuItem("Be&enden", cFileExit, program.MenuFile);

  program.MenuTexture = gui.CreateMenuItem("&Textur", 0, window);
  gui.CreateMenuItem("&Wasser", cSettingsWater, program.MenuTexture);
  program.MenuItemBlur = gui.CreateMenuItem("&Weichzeichner", cSettingsBlur, program.MenuTexture);
  gui.Disable(program.MenuItemBlur);
  program.MenuItemDraw = gui.CreateMenuItem("&Zeichnen", cSettingsDraw, program.MenuTexture);
  gui.Disable(program.MenuItemDraw);

  gui.UpdateWindowMenu(window);
}

int TMenu::Update() {
  gui::Toolkit& gui = program_.Gui;
  if (gui.EventKind() != gui::EventId::kMenuAction) return 0;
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
    default:
      break;
  }
  return 0;
}

std::string TMenu::AskSavePath(const std::string& title) {
  return program_.Gui.RequestFile(
      gui::FileRequest{.Title = title, .Extensions = "png", .Save = true, .StartPath = ""});
}

void TMenu::SaveFrames() {
  const std::string path = AskSavePath("Frames speichern");
  if (path.empty()) return;
  const std::string prefix = WithoutExtension(path) + "_";
  LongStep step(program_.Gui, program_.MainWindow, "");
  const Status saved = program_.CurrentTexture->SaveFrames(prefix, step.Sink());
  step.Finish();
  if (!saved) ReportSaveFailure("Die Frames zu \"" + path + "\" konnten", saved);
}

void TMenu::SaveStrip() {
  const std::string path = AskSavePath("Strip speichern");
  if (path.empty()) return;
  const std::string name = WithoutExtension(path);
  LongStep step(program_.Gui, program_.MainWindow, "");
  const Status saved = program_.CurrentTexture->SaveStrip(name, step.Sink());
  step.Finish();
  if (!saved) ReportSaveFailure("Die Datei \"" + name + ".png\" konnte", saved);
}

void TMenu::ReportSaveFailure(const std::string& what, const Status& status) {
  program_.Gui.ShowMessage(program_.MainWindow, "Fehler beim Speichern",
                           what + " nicht gespeichert werden: " + GermanText(status));
}

}  // namespace vundral::ui
