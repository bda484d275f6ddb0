// The water settings dialog, the first step of the pipeline: the size of the
// texture, the number of frames and the ranges the random waves draw from.
// "Weiter" creates a new texture and hands over to the blur dialog.
#pragma once

#include "platform/gui.h"
#include "ui/modal_dialog.h"
#include "ui/numeric_fields.h"
#include "ui/program.h"

namespace vundral::ui {

// PopUp shows the dialog, refilled from the current texture if there is one
// (and no settings file was loaded since it was made); Close leaves it
// without creating anything, the fields keeping their text.
class TSettingsWater : public ModalDialog {
 public:
  // Builds the dialog hidden, centred on the main window as it is now.
  explicit TSettingsWater(Program& program);

  // Makes the new texture from the fields' values in the background and
  // then opens the blur dialog. When memory does not suffice, or the step is
  // cancelled, the previous texture (and the random source) stays and the
  // dialog comes back with the values typed.
  void CreateWater();
  // Fills the fields (a settings file's values); PopUp keeps them, rather
  // than refilling from the current texture, until they made a texture.
  void SetValues(const WaterParameters& parameters);

  gui::Gadget WaterWindow = gui::kNoGadget;
  gui::Gadget WaterAnimationPanel = gui::kNoGadget;
  TIntTextField WaterWidthField;
  TIntTextField WaterHeightField;
  TIntTextField WaterFramesField;
  gui::Gadget WaterWavesPanel = gui::kNoGadget;
  TIntTextField WaterWavesField;
  TIntTextField WaterWaveSizeMinField;
  TIntTextField WaterWaveSizeMaxField;
  gui::Gadget WaterMotionPanel = gui::kNoGadget;
  TDoubleTextField WaterWaveSpeedMinField;
  TDoubleTextField WaterWaveSpeedMaxField;
  TIntTextField WaterWaveDirectionMinField;
  TIntTextField WaterWaveDirectionMaxField;
  gui::Gadget WaterCancelButton = gui::kNoGadget;
  gui::Gadget WaterNextButton = gui::kNoGadget;

 private:
  gui::Gadget Window() const override { return WaterWindow; }
  gui::Gadget CancelButton() const override { return WaterCancelButton; }
  gui::Gadget OkButton() const override { return WaterNextButton; }
  void Accept() override { CreateWater(); }
  void HandleEvent() override;
  void BeforeShow() override;
  void ShowValues(const WaterParameters& parameters);
  // What the background step made, handed to the GUI thread.
  struct WaterStep {
    RandomSource Random;
    std::unique_ptr<TWaterTexture> Texture;
    Status Outcome;
  };
  void TakeWater(WaterStep& step, std::int32_t seed, bool cancelled);

  bool fieldsFromFile_ = false;
};

}  // namespace vundral::ui
