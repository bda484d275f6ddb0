#include "ui/program.h"

#include "ui/background_job.h"
#include "ui/menu.h"
#include "ui/settings_blur.h"
#include "ui/settings_draw.h"
#include "ui/settings_export.h"
#include "ui/settings_water.h"
#include "ui/werkbank.h"
#include "ui/view_menu.h"

namespace vundral::ui {

Program::Program(gui::Toolkit& gui) : Gui(gui) {}

// Out of line: the dialogs are complete types only here.
Program::~Program() = default;

bool Program::JobRunning() const { return Job != nullptr && Job->Running(); }

void Program::EnableSaving(bool enabled) {
  for (const gui::Gadget item : {MenuItemSaveStrip, MenuItemSaveFrames, MenuItemExport}) {
    if (enabled) {
      Gui.Enable(item);
    } else {
      Gui.Disable(item);
    }
  }
}

bool Program::DialogOpen() const {
  return (WaterDialog && Gui.IsShown(WaterDialog->WaterWindow)) || (BlurDialog && Gui.IsShown(BlurDialog->BlurWindow)) ||
         (DrawDialog && Gui.IsShown(DrawDialog->DrawWindow)) ||
         (ExportDialog && Gui.IsShown(ExportDialog->ExportWindow));
}

void Program::UpdateCommands() {
  auto set = [this](gui::Gadget item, bool enabled) {
    if (item == gui::kNoGadget) return;
    if (enabled) {
      Gui.Enable(item);
    } else {
      Gui.Disable(item);
    }
  };
  const TWaterTexture* texture = CurrentTexture.get();
  const bool made = texture != nullptr;
  const bool filtered = made && !texture->Frame.empty() && texture->Frame.front().Heightmap != nullptr;
  const bool drawn = made && texture->Image != nullptr;
  const bool dialog = DialogOpen();
  // A save or export in the background reads the texture and the reference
  // picture: what would write or replace them waits until it has finished.
  const bool job = JobRunning();
  // A dialog holds the two described menus until it is left.
  set(MenuFile, !dialog);
  set(MenuTexture, !dialog && !job);
  set(MenuItemSaveFrames, drawn && !job);
  set(MenuItemSaveStrip, drawn && !job);
  set(MenuItemExport, drawn && !job);
  set(MenuItemLoadSettings, !job);
  set(MenuItemBlur, made);
  set(MenuItemDraw, filtered);
  // The history is the program's, not the panel's: it works with the
  // Werkbank hidden as well.
  const bool werkbank = Werkbank != nullptr;
  set(MenuItemWerkbank, !dialog);
  set(MenuItemUndo, !dialog && werkbank && Werkbank->CanUndo());
  set(MenuItemRedo, !dialog && werkbank && Werkbank->CanRedo());
  if (Werkbank) set(Werkbank->Dock, !dialog);
}

}  // namespace vundral::ui
