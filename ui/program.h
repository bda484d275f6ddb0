// The program-wide variables through which the shell, the menu, the dialogs
// and the engine meet. One Program exists per running user interface; TMain
// fills it, and the tests build a fresh one per case.
#pragma once

#include <memory>

#include "engine/water_texture.h"
#include "platform/gui.h"
#include "core/pixmap.h"

namespace vundral::ui {

class TMenu;
class TSettingsWater;
class TSettingsBlur;
class TSettingsDraw;

struct Program {
  explicit Program(gui::Toolkit& gui);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  gui::Toolkit& Gui;

  // Set once by the TMain constructor.
  gui::Gadget MainWindow = gui::kNoGadget;
  gui::Gadget PreviewCanvas = gui::kNoGadget;
  std::unique_ptr<TMenu> MainMenu;
  std::unique_ptr<TSettingsWater> WaterDialog;
  std::unique_ptr<TSettingsBlur> BlurDialog;
  std::unique_ptr<TSettingsDraw> DrawDialog;

  // The only owner of the current texture; null until the first creation.
  std::unique_ptr<TWaterTexture> CurrentTexture;

  // Set once by the TMenu constructor; the dialogs enable and disable them.
  gui::Gadget MenuFile = gui::kNoGadget;
  gui::Gadget MenuItemSaveFrames = gui::kNoGadget;
  gui::Gadget MenuItemSaveStrip = gui::kNoGadget;
  gui::Gadget MenuTexture = gui::kNoGadget;
  gui::Gadget MenuItemBlur = gui::kNoGadget;
  gui::Gadget MenuItemDraw = gui::kNoGadget;

  // The draw dialog's colours (always with alpha 255 once chosen) and its
  // reference picture; set by the TSettingsDraw constructor.
  Argb DrawAmbientColor = 0;
  Argb DrawLightColor = 0;
  std::unique_ptr<TImage> ReferenceImage;
};

}  // namespace vundral::ui
