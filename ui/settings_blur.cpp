#include "ui/settings_blur.h"

#include "ui/dialog_style.h"
#include "ui/parameter_field.h"

#include "engine/pipeline.h"
#include "ui/error_text.h"
#include "ui/long_step.h"
#include "ui/settings_draw.h"

namespace vundral::ui {

using gui::Tr;
namespace {

std::string WaitMessage() { return gui::Tr("TSettingsBlur", "Weichzeichnen. Bitte warten..."); }

}  // namespace

TSettingsBlur::TSettingsBlur(Program& program) : ModalDialog(program) {
  gui::Toolkit& gui = program.Gui;
  const int radio = gui::ButtonStyle::kRadio;

  BlurWindow =
      gui.CreateWindow(Tr("TSettingsBlur", "Weichzeichner"), 0, 0, 210, 155, program.MainWindow, kDialogStyle);
  const int cw = gui.ClientSize(BlurWindow).Width;
  BlurPanel = gui.CreatePanel(Tr("TSettingsBlur", "Weichzeichner"), 5, 5, cw - 10, 110, BlurWindow,
                              gui::PanelStyle::kGroup);
  const int pw = gui.ClientSize(BlurPanel).Width;
  // 22 pixels high, 20 apart: the rows overlap a little, as laid out.
  BlurNoneRadio = gui.CreateButton(Tr("TSettingsBlur", "Kein Weichzeichner"), 0, 0, pw, 22, BlurPanel, radio);
  gui.SetButtonState(BlurNoneRadio, 1);
  BlurAverageRadio = gui.CreateButton(Tr("TSettingsBlur", "Durchschnitt"), 0, 20, pw, 22, BlurPanel, radio);
  BlurGaussRadio = gui.CreateButton(Tr("TSettingsBlur", "Gaussisch"), 0, 40, pw, 22, BlurPanel, radio);
  gui.CreateLabel(Tr("TSettingsBlur", "Radius:"), 0, 70, 80, 22, BlurPanel, 0);
  BlurRadiusField = ParameterField<std::int32_t>(gui, "radius", {150, 65, 40, 22, BlurPanel});
  BlurCancelButton =
      gui.CreateButton(Tr("TSettingsBlur", "Abbrechen"), 5, 125, 100, 22, BlurWindow, gui::ButtonStyle::kCancel);
  BlurNextButton =
      gui.CreateButton(Tr("TSettingsBlur", "Weiter"), 105, 125, 100, 22, BlurWindow, gui::ButtonStyle::kOk);
}

void TSettingsBlur::BlurWater() {
  gui::Toolkit& gui = program_.Gui;
  TWaterTexture& texture = *program_.CurrentTexture;
  gui.Hide(BlurWindow);

  Status filtered;
  BlurKind kind = BlurKind::kNone;
  if (gui.ButtonState(BlurNoneRadio) != 0) {
    // Shares the raw heights: quick, so no wait message.
    filtered = texture.BlurNone();
  } else if (gui.ButtonState(BlurGaussRadio) != 0) {
    kind = BlurKind::kGauss;
    LongStep step(gui, program_.MainWindow, WaitMessage());
    filtered = texture.BlurGauss(BlurRadiusField.Value, step.Context());
  } else if (gui.ButtonState(BlurAverageRadio) != 0) {
    kind = BlurKind::kAverage;
    LongStep step(gui, program_.MainWindow, WaitMessage());
    filtered = texture.BlurAV(BlurRadiusField.Value, step.Context());
  }
  if (!filtered) {
    gui.Show(BlurWindow);
    gui.ShowMessage(program_.MainWindow, Tr("TSettingsBlur", "Fehler beim Weichzeichnen"),
                    gui::Arg(Tr("TSettingsBlur", "Die Textur konnte nicht weichgezeichnet werden: %1."),
                             {ErrorText(filtered)}));
    return;
  }

  program_.HeightsBlur = kind;
  program_.HeightsRadius = BlurRadiusField.Value;
  program_.DrawDialog->PopUp();
  gui.RequestRedraw(program_.MainWindow);
}

void TSettingsBlur::SetChoice(BlurKind kind, int radius) {
  gui::Toolkit& gui = program_.Gui;
  // Setting a radio's state does not clear the others of its group.
  gui.SetButtonState(BlurNoneRadio, kind == BlurKind::kNone ? 1 : 0);
  gui.SetButtonState(BlurAverageRadio, kind == BlurKind::kAverage ? 1 : 0);
  gui.SetButtonState(BlurGaussRadio, kind == BlurKind::kGauss ? 1 : 0);
  BlurRadiusField.Set(radius);
}

}  // namespace vundral::ui
