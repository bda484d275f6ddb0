// The blur settings dialog, the second step of the pipeline: how the raw
// height fields of the current texture are smoothed, and the radius.
// "Weiter" filters every frame and hands over to the draw dialog.
#pragma once

#include "engine/pipeline.h"
#include "platform/gui.h"
#include "ui/modal_dialog.h"
#include "ui/numeric_fields.h"
#include "ui/program.h"

namespace vundral::ui {

// PopUp shows the dialog with the choice last made; from then on it can
// also be opened from the menu.
class TSettingsBlur : public ModalDialog {
 public:
  explicit TSettingsBlur(Program& program);

  // Filters the current texture (in the background, but for "Kein
  // Weichzeichner") and opens the draw dialog. A filter that fails or is
  // cancelled leaves the texture as it was and the dialog open.
  void BlurWater();
  // Selects the filter and fills the radius (a settings file's values).
  void SetChoice(BlurKind kind, int radius);

  gui::Gadget BlurWindow = gui::kNoGadget;
  gui::Gadget BlurPanel = gui::kNoGadget;
  gui::Gadget BlurNoneRadio = gui::kNoGadget;
  gui::Gadget BlurAverageRadio = gui::kNoGadget;
  gui::Gadget BlurGaussRadio = gui::kNoGadget;
  TIntTextField BlurRadiusField;
  gui::Gadget BlurCancelButton = gui::kNoGadget;
  gui::Gadget BlurNextButton = gui::kNoGadget;

 private:
  gui::Gadget Window() const override { return BlurWindow; }
  gui::Gadget CancelButton() const override { return BlurCancelButton; }
  gui::Gadget OkButton() const override { return BlurNextButton; }
  void Accept() override { BlurWater(); }
  void HandleEvent() override { BlurRadiusField.Update(); }
  // The filter's end on the GUI thread; replace: texture, the filtered
  // copy, becomes the current one.
  void TakeBlur(const Status& filtered, BlurKind kind, std::unique_ptr<TWaterTexture> texture, bool replace);
};

}  // namespace vundral::ui
