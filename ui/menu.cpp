/*
 * Builds the main window's menus as rows of the program's command table, each enabled by a rule
 * over CommandState, and routes every menu action to that table. The two save commands ask for a
 * path, check for files to replace, then hand the writing to the program's background job, whose
 * completion callback reports a cancel, a failure or the written files. The Ansicht menu is built
 * before TViewMenu, so the view controls follow its items. The Werkbank items do nothing when no
 * Werkbank exists.
 */
#include "ui/menu.h"

#include <memory>
#include <vector>

#include "export/frame_names.h"
#include "messages/translation.h"
#include "messages/error_text.h"
#include "ui/jobs.h"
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

// Menus and items are added in the order they appear, and the menu bar is refreshed once, at the
// end.
TMenu::TMenu(Program& program) : program_(program) {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program.Gui;
  const gui::Gadget window = program.MainWindow;
  CommandTable& commands = program.Commands;
  using State = CommandState;
  // Every menu's items, the view controls' as well, run from the one table.
  program.Routes.Route(window, gui::EventId::kMenuAction,
                       [&program](const gui::Event& event) { program.Commands.Run(event.Data); });
  // A dialog holds the two original menus until it is left; a save or
  // export in the background reads the texture and the reference picture,
  // so what would write or replace them waits until it has finished.
  program.MenuFile =
      commands.AddMenu(gui, window, words.Tr("TMenu", "&Datei"), [](const State& s) { return !s.DialogOpen; });
  const gui::Gadget file = program.MenuFile;
  // Both save items need a drawn texture, and no second job may start while one runs.
  auto drawnAndIdle = [](const State& s) { return s.Drawn && !s.JobRunning; };
  // The strip and the frames are the image alone, which stays on screen
  // while the Werkbank makes new heights; the export reads the heights.
  auto heightsAndIdle = [](const State& s) { return s.Drawn && !s.JobRunning && !s.HeightsGone; };
  program.MenuItemSaveFrames = commands.Add(
      gui, file,
      Command(cFileSaveFrames, words.Tr("TMenu", "&Frames Speichern..."), [this] { SaveFrames(); }).When(drawnAndIdle));
  program.MenuItemSaveStrip = commands.Add(
      gui, file,
      Command(cFileSaveStrip, words.Tr("TMenu", "&Strip Speichern..."), [this] { SaveStrip(); }).When(drawnAndIdle));
  program.MenuItemExport = commands.Add(gui, file, Command(cFileExport, words.Tr("TMenu", "E&xportieren..."), [this] {
                                                     program_.ExportDialog->PopUp();
                                                   }).When(heightsAndIdle));
  // Loading settings waits for a running job but, unlike the saves, needs no drawn texture.
  program.MenuItemLoadSettings =
      commands.Add(gui, file, Command(cFileLoadSettings, words.Tr("TMenu", "Einstellungen &laden..."), [this] {
                                LoadSettings(program_);
                              }).When([](const State& s) { return !s.JobRunning; }));
  commands.AddSeparator(gui, file);
  commands.Add(gui, file,
               // Ends the program at once, without asking.
               Command(cFileExit, words.Tr("TMenu", "Be&enden"), [this] { program_.Gui.Exit(0); }));

  // The Textur menu is held while a dialog is open or a job runs, on top of each item's own rule.
  program.MenuTexture = commands.AddMenu(gui, window, words.Tr("TMenu", "&Textur"),
                                         [](const State& s) { return !s.DialogOpen && !s.JobRunning; });
  const gui::Gadget texture = program.MenuTexture;
  commands.Add(gui, texture,
               Command(cSettingsWater, words.Tr("TMenu", "&Wasser"), [this] { program_.WaterDialog->PopUp(); }));
  // Blur needs a made texture and draw needs a filtered one; both need the heights still present.
  program.MenuItemBlur = commands.Add(gui, texture, Command(cSettingsBlur, words.Tr("TMenu", "&Weichzeichner"), [this] {
                                                      program_.BlurDialog->PopUp();
                                                    }).When([](const State& s) { return s.Made && !s.HeightsGone; }));
  program.MenuItemDraw =
      commands.Add(gui, texture, Command(cSettingsDraw, words.Tr("TMenu", "&Zeichnen"), [this] {
                                   program_.DrawDialog->PopUp();
                                 }).When([](const State& s) { return s.Filtered && !s.HeightsGone; }));

  // BuildViewMenu runs first, so the Ansicht menu already exists when TViewMenu adds to it.
  BuildViewMenu();
  // The view controls follow the Werkbank's items in the same menu.
  program.ViewMenu = std::make_unique<TViewMenu>(program);

  // This runs after every menu and item exists, so the bar shows them all.
  gui.UpdateWindowMenu(window);
}

void TMenu::BuildViewMenu() {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program_.Gui;
  CommandTable& commands = program_.Commands;
  using State = CommandState;
  // Unlike Datei and Textur, Ansicht is given no rule; its items carry their own.
  program_.MenuView = commands.AddMenu(gui, program_.MainWindow, words.Tr("TMenu", "&Ansicht"));
  const gui::Gadget view = program_.MenuView;
  // The history is the program's, not the panel's: it works with the
  // Werkbank hidden as well.
  program_.MenuItemWerkbank = commands.Add(gui, view,
                                           Command(cViewWerkbank, words.Tr("TMenu", "&Werkbank"),
                                                   [this] {
                                                     // Toggle, Undo and Redo do nothing when the program
                                                     // has no Werkbank.
                                                     if (program_.Werkbank) program_.Werkbank->Toggle();
                                                   })
                                               .Marked(Command::Mark::kShown)
                                               .Keys("F9")
                                               .When([](const State& s) { return !s.DialogOpen; }));
  commands.AddSeparator(gui, view);
  // Undo is offered only when the history has a step to undo and no dialog is open.
  program_.MenuItemUndo = commands.Add(gui, view,
                                       Command(cViewUndo, words.Tr("TMenu", "&Rückgängig"),
                                               [this] {
                                                 if (program_.Werkbank) program_.Werkbank->Undo();
                                               })
                                           .Keys("Ctrl+Z")
                                           .When([](const State& s) { return !s.DialogOpen && s.CanUndo; }));
  // Two shortcuts, separated by ";", both redo.
  program_.MenuItemRedo = commands.Add(gui, view,
                                       Command(cViewRedo, words.Tr("TMenu", "Wieder&herstellen"),
                                               [this] {
                                                 if (program_.Werkbank) program_.Werkbank->Redo();
                                               })
                                           .Keys("Ctrl+Shift+Z;Ctrl+Y")
                                           .When([](const State& s) { return !s.DialogOpen && s.CanRedo; }));
}

// Only PNG files are offered, and no start path is given.
std::string TMenu::AskSavePath(const std::string& title) {
  return program_.Gui.RequestFile(
      gui::FileRequest{.Title = title, .Extensions = "png", .Save = true, .StartPath = ""});
}

// There is no question when none of the files exists; otherwise one yes/no question lists every
// existing one.
bool TMenu::MayWrite(const std::string& title, const std::vector<std::string>& files) {
  const std::vector<std::string> existing = ExistingFiles(files);
  if (existing.empty()) return true;
  return program_.Gui.AskYesNo(program_.MainWindow, title, ReplaceQuestion(program_.Words, existing));
}

// The order is path, frame names, one replace question, then the write in the background; nothing
// is written when the path is cancelled or replacing is refused.
void TMenu::SaveFrames() {
  const std::string title = program_.Words.Tr("TMenu", "Frames speichern");
  const std::string path = AskSavePath(title);
  if (path.empty()) return;
  // The save requester appends ".png" when no extension was typed, so the
  // last four characters are the extension: wave.png and wave both give wave.
  const std::string prefix = WithoutExtension(path) + "_";
  const int frames = program_.CurrentTexture->Frames;
  std::vector<std::string> files;
  // The names are built here so they can be checked before writing and listed once written.
  for (int i = 0; i < frames; ++i) files.push_back(FrameFileName(prefix, i, frames));
  if (!MayWrite(title, files)) return;
  // The worker gets a raw pointer and the Status through a shared_ptr, so the completion callback
  // reads what the worker wrote after this method has returned.
  const TWaterTexture* texture = program_.CurrentTexture.get();
  auto saved = std::make_shared<Status>();
  program_.Job->Start(
      "",
      [texture, prefix, saved](const ExecutionContext& context) {
        *saved = texture->SaveFrames(prefix, context);
      },
      [this, path, files, saved](bool /*cancelled*/) {
        // The outcome comes from the Status, not the cancelled flag: a cancelled code goes to
        // NoteCancelled, any other failure is reported, and a success lists the files.
        if (!*saved && saved->Code() == ErrorCode::kCancelled) {
          NoteCancelled(program_);
        } else if (!*saved) {
          ReportSaveFailure(WithDetail(
              program_.Words,
              gui::Arg(program_.Words.Tr("TMenu", "Die Frames zu \"%1\" konnten nicht gespeichert werden: %2."),
                       {path, ErrorText(program_.Words, *saved)}),
              *saved));
        } else {
          NoteWritten(program_, files);
        }
      });
}

void TMenu::SaveStrip() {
  const std::string title = program_.Words.Tr("TMenu", "Strip speichern");
  const std::string path = AskSavePath(title);
  if (path.empty()) return;
  // The strip is one file, name plus .png, so one replace check covers it.
  const std::string name = WithoutExtension(path);
  if (!MayWrite(title, {name + ".png"})) return;
  const TWaterTexture* texture = program_.CurrentTexture.get();
  // Width times frame count is computed in long long so the product cannot overflow int: 512 px
  // and 64 frames give 32768 px to compare with the limit, after the replace question.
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
          ReportSaveFailure(
              WithDetail(program_.Words,
                         gui::Arg(program_.Words.Tr("TMenu", "Die Datei \"%1\" konnte nicht gespeichert werden: %2."),
                                  {name + ".png", ErrorText(program_.Words, *saved, name + ".png")}),
                         *saved));
        } else {
          NoteWritten(program_, {name + ".png"});
        }
      });
}

// At or below the limit it returns true without asking; above it, the answer decides.
bool TMenu::MayWriteWide(const std::string& title, long long width) {
  // The export dialog's limit: many engines refuse larger textures.
  if (width <= TSettingsExport::cLargestSide) return true;
  return program_.Gui.AskYesNo(
      program_.MainWindow, title,
      gui::Arg(program_.Words.Tr("TMenu",
                                 "Der Strip wird %1 px breit. Über 16384 px: viele Engines lehnen das ab. Trotzdem "
                                 "speichern?"),
               {std::to_string(width)}));
}

void TMenu::ReportSaveFailure(const std::string& text) {
  program_.Gui.ShowMessage(program_.MainWindow, program_.Words.Tr("TMenu", "Fehler beim Speichern"), text);
}

}  // namespace vundral::ui
