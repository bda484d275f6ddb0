// The menu bar of the main window: the two save commands, the export, loading
// a settings file, the exit command and the commands that open the settings
// dialogs, then the Werkbank's items. Each is a row of the program's command
// table (ui/commands.h), whose rules alone say which commands can be given
// at the moment; a chosen item runs its row.
#pragma once

#include <string>
#include <vector>

#include "platform/gui.h"
#include "ui/program.h"

namespace vundral::ui {

class TMenu {
 public:
  // Tags of the command items; a menu action event carries the tag.
  static constexpr int cFileSaveFrames = 256;
  static constexpr int cFileSaveStrip = 257;
  static constexpr int cFileExport = 258;
  static constexpr int cFileLoadSettings = 259;
  static constexpr int cFileExit = 511;
  static constexpr int cSettingsWater = 512;
  static constexpr int cSettingsBlur = 513;
  static constexpr int cSettingsDraw = 514;
  static constexpr int cViewWerkbank = 768;
  static constexpr int cViewUndo = 769;
  static constexpr int cViewRedo = 770;

  // Builds the menu bar of program.MainWindow, which must exist, and owns
  // its menu actions: a chosen item, whichever menu it is in, runs its
  // command from the one table.
  explicit TMenu(Program& program);

 private:
  // The Ansicht menu, after the original ones: the Werkbank and its undo
  // history. Further view items are appended here.
  void BuildViewMenu();
  void SaveFrames();
  void SaveStrip();
  // Asks for a PNG file to save to; "" when cancelled.
  std::string AskSavePath(const std::string& title);
  // Asks once, before anything is written, whether the files of the export
  // that exist already may be replaced; true when there are none or yes.
  bool MayWrite(const std::string& title, const std::vector<std::string>& files);
  void ReportSaveFailure(const std::string& text);
  // Before a strip wider than the export dialog's limit: whether the artist
  // goes on ("Ja" saves as before).
  bool MayWriteWide(const std::string& title, long long width);

  Program& program_;
};

}  // namespace vundral::ui
