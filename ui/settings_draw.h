// The draw settings dialog, the last step of the pipeline: one of four
// shading modes and its parameters. "Fertig" shades every frame of the
// current texture into a new animation image and enables the save commands.
#pragma once

#include <memory>
#include <string>

#include "engine/pipeline.h"
#include "platform/gui.h"
#include "ui/modal_dialog.h"
#include "ui/numeric_fields.h"
#include "ui/program.h"

namespace vundral::ui {

// PopUp shows the dialog with the choices last made.
class TSettingsDraw : public ModalDialog {
 public:
  // Also sets the program's two colours to their start values.
  explicit TSettingsDraw(Program& program);
  ~TSettingsDraw() override;

  // Paints the two swatches from the stored colours (the alpha byte is not shown).
  void SetValues();
  // Shades the current texture in the selected mode, in the background. A
  // shading that fails or is cancelled leaves the previous image and the
  // dialog open.
  void Draw();
  // Selects the mode and fills its strength, the light and both colours (a
  // settings file's values); the other modes' strengths stay.
  void SetChoice(const DrawSettings& draw);

  gui::Gadget DrawWindow = gui::kNoGadget;
  gui::Gadget DrawHeightmapRadio = gui::kNoGadget;
  gui::Gadget DrawHeightmapPanel = gui::kNoGadget;
  TDoubleTextField DrawMaxHeightField;
  gui::Gadget DrawNormalMapRadio = gui::kNoGadget;
  gui::Gadget DrawNormalMapPanel = gui::kNoGadget;
  TDoubleTextField DrawNormalDeviationField;
  gui::Gadget DrawTextureRadio = gui::kNoGadget;
  gui::Gadget DrawTexturePanel = gui::kNoGadget;
  TDoubleTextField DrawTextureDeviationField;
  TDoubleTextField DrawLightXField;
  TDoubleTextField DrawLightYField;
  TDoubleTextField DrawLightIntensityField;
  gui::Gadget DrawAmbientSwatch = gui::kNoGadget;
  gui::Gadget DrawLightSwatch = gui::kNoGadget;
  gui::Gadget DrawReferenceRadio = gui::kNoGadget;
  gui::Gadget DrawReferencePanel = gui::kNoGadget;
  TDoubleTextField DrawReferenceDeviationField;
  gui::Gadget DrawReferencePreview = gui::kNoGadget;
  gui::Gadget DrawLoadButton = gui::kNoGadget;
  gui::Gadget DrawCancelButton = gui::kNoGadget;
  gui::Gadget DrawFinishButton = gui::kNoGadget;

 private:
  gui::Gadget Window() const override { return DrawWindow; }
  void BeforeShow() override { SetValues(); }
  gui::Gadget CancelButton() const override { return DrawCancelButton; }
  gui::Gadget OkButton() const override { return DrawFinishButton; }
  void Accept() override { Draw(); }
  void HandleEvent() override;

  // Asks for a colour starting from the stored one; alpha becomes 255.
  void ChooseColor(gui::Gadget swatch, Argb& color);
  // Asks for a picture; a picture that loads becomes the reference picture
  // and selects Referenztextur, one that does not changes nothing.
  void LoadReferencePicture();
  void ShowColor(gui::Gadget swatch, Argb color);
  // The document's reference picture changed: it is shown and enables
  // Referenztextur, selecting nothing.
  void ShowPicture();
  // Selects the mode's radio and clears the others.
  void SelectMode(DrawMode mode);
  void ReportDrawFailure(const Status& status);
  // The shading's end on the GUI thread: the drawn copy becomes the current
  // texture, or the dialog comes back.
  void TakeDrawing(const Status& drawn, const DrawSettings& settings, std::unique_ptr<TWaterTexture> texture);

  int observing_ = 0;  // the document's observer
};

}  // namespace vundral::ui
