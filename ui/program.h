// The program-wide variables through which the shell, the menu, the dialogs
// and the engine meet. The project's state is the document's (Doc), which
// only its commands change; the rest are the parts of the user interface
// and what they show. One Program exists per running user interface; TMain
// fills it, and the tests build a fresh one per case.
#pragma once

#include <memory>
#include <string>

#include "engine/water_texture.h"
#include "platform/gui.h"
#include "core/pixmap.h"
#include "ui/commands.h"
#include "ui/document.h"
#include "messages/translation.h"
#include "ui/event_routes.h"
#include "ui/state_notifier.h"
#include "model/texture_settings.h"

namespace vundral::ui {

class TMenu;
class TSettingsWater;
class TSettingsBlur;
class TSettingsDraw;
class TSettingsExport;
class TWerkbank;
class TViewMenu;
class JobManager;

struct Program {
  // words: the language of every text the interface shows.
  Program(gui::Toolkit& gui, gui::Translation words);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  gui::Toolkit& Gui;
  // The interface's language, made once by the program's start (--lang, or
  // the test that builds it): every text of ui/ is Words.Tr("Context",
  // "Deutscher Text"), every number in a text Words.Decimal.
  const gui::Translation Words;
  // Who owns which gadgets' events (ui/event_routes.h); filled as the
  // parts are made, before them so that it outlives them.
  EventRoutes Routes{Gui};
  // Told when a state that is not the document's changes (StateChanged).
  StateNotifier States;

  // The project's state: the texture, what made it, the random source and
  // the value history. Only its commands change it (ui/document.h). Before
  // the views that observe it, so that it outlives them.
  Document Doc;
  // Read-only views of the document, under the names the views read.
  const RandomSource& Random = Doc.Random();
  const DocumentView<TWaterTexture> CurrentTexture{Doc, &Document::Texture};
  const TextureSettings& Made = Doc.Made();

  // Set once by the TMain constructor.
  gui::Gadget MainWindow = gui::kNoGadget;
  gui::Gadget PreviewCanvas = gui::kNoGadget;
  std::unique_ptr<TMenu> MainMenu;
  std::unique_ptr<TSettingsWater> WaterDialog;
  std::unique_ptr<TSettingsBlur> BlurDialog;
  std::unique_ptr<TSettingsDraw> DrawDialog;
  std::unique_ptr<TSettingsExport> ExportDialog;
  // Made after the dialogs; may be null in tests that build dialogs alone.
  std::unique_ptr<TWerkbank> Werkbank;

  // While the Werkbank reshades: the new picture of the frame the preview
  // showed (one frame, the current texture's size), shown in its place
  // until the whole new texture replaces the current one.
  std::unique_ptr<TImage> InterimFrame;
  // The frame of the current texture the preview drew last.
  int PreviewFrame = 0;

  // Every menu command: its item, its rule for being enabled and its run.
  // TMenu and TViewMenu fill it; UpdateCommands applies it.
  CommandTable Commands;
  // Set once by the TMenu constructor, from the command table's rows.
  gui::Gadget MenuFile = gui::kNoGadget;
  gui::Gadget MenuItemSaveFrames = gui::kNoGadget;
  gui::Gadget MenuItemSaveStrip = gui::kNoGadget;
  // Enabled and disabled together with the two save items.
  gui::Gadget MenuItemExport = gui::kNoGadget;
  gui::Gadget MenuItemLoadSettings = gui::kNoGadget;
  gui::Gadget MenuTexture = gui::kNoGadget;
  gui::Gadget MenuItemBlur = gui::kNoGadget;
  gui::Gadget MenuItemDraw = gui::kNoGadget;
  gui::Gadget MenuView = gui::kNoGadget;
  gui::Gadget MenuItemWerkbank = gui::kNoGadget;
  gui::Gadget MenuItemUndo = gui::kNoGadget;
  gui::Gadget MenuItemRedo = gui::kNoGadget;

  // The draw dialog's colours (always with alpha 255 once chosen); set by
  // the TSettingsDraw constructor.
  Argb DrawAmbientColor = 0;
  Argb DrawLightColor = 0;
  // The document's reference picture, read-only, and where it was loaded from.
  const DocumentView<TImage> ReferenceImage{Doc, &Document::Picture};
  const std::string& ReferencePath = Doc.PicturePath();

  // One of the four original dialogs (water, blur, draw, export) is open,
  // or the step it started runs.
  bool DialogOpen() const;
  // Sets which commands can be given, from the program's state alone (a
  // texture made, its heights filtered, its picture drawn, a dialog open,
  // the Werkbank's history, the preview paused), by the command table's
  // rules. It follows every command of the document (TMain observes it)
  // and every StateChanged.
  void UpdateCommands();
  // Whoever changes a state the enablement or the timer reads and that is
  // not the document's says so here: the dialogs as they open, close and
  // are held by their steps, the job manager as a job starts and ends, the
  // view menu as the preview pauses and plays, the Werkbank as a change
  // becomes pending and settles. The commands follow at once; the
  // listeners of States (the Werkbank, then the shell's enablement and
  // timer) once the current event has been handled.
  void StateChanged();

  // --- the view controls and the work in the background ---
  // The view items after the Werkbank's in the Ansicht menu.
  std::unique_ptr<TViewMenu> ViewMenu;
  // The program's jobs (ui/jobs.h): saves, exports, dialog steps and the
  // Werkbank's recompute; the only user of the toolkit's jobs. Stopped and
  // waited for first as the program ends, before the texture, the
  // reference picture and the rest they read go.
  std::unique_ptr<JobManager> Job;
  // Whether a save, an export or a dialog's step runs: the texture must not
  // change meanwhile.
  bool JobRunning() const;
};

}  // namespace vundral::ui
