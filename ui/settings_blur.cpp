#include "ui/settings_blur.h"

#include "ui/dialog_style.h"
#include "ui/parameter_field.h"

#include "engine/pipeline.h"
#include "messages/error_text.h"
#include "ui/jobs.h"
#include "ui/feedback.h"
#include "ui/settings_draw.h"

namespace vundral::ui {

namespace {

std::string WaitMessage(const gui::Translation& words) {
  return words.Tr("TSettingsBlur", "Weichzeichnen. Bitte warten...");
}

}  // namespace

TSettingsBlur::TSettingsBlur(Program& program) : ModalDialog(program) {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program.Gui;
  const int radio = gui::ButtonStyle::kRadio;

  BlurWindow =
      gui.CreateWindow(words.Tr("TSettingsBlur", "Weichzeichner"), 0, 0, 210, 155, program.MainWindow, kDialogStyle);
  const int cw = gui.ClientSize(BlurWindow).Width;
  BlurPanel = gui.CreatePanel(words.Tr("TSettingsBlur", "Weichzeichner"), 5, 5, cw - 10, 110, BlurWindow,
                              gui::PanelStyle::kGroup);
  const int pw = gui.ClientSize(BlurPanel).Width;
  // 22 pixels high, 20 apart: the rows overlap a little, as laid out.
  BlurNoneRadio = gui.CreateButton(words.Tr("TSettingsBlur", "Kein Weichzeichner"), 0, 0, pw, 22, BlurPanel, radio);
  gui.SetButtonState(BlurNoneRadio, 1);
  BlurAverageRadio = gui.CreateButton(words.Tr("TSettingsBlur", "Durchschnitt"), 0, 20, pw, 22, BlurPanel, radio);
  BlurGaussRadio = gui.CreateButton(words.Tr("TSettingsBlur", "Gaussisch"), 0, 40, pw, 22, BlurPanel, radio);
  gui.CreateLabel(words.Tr("TSettingsBlur", "Radius:"), 0, 70, 80, 22, BlurPanel, 0);
  BlurRadiusField = ParameterField<std::int32_t>(gui, words, "radius", {150, 65, 40, 22, BlurPanel});
  BlurCancelButton =
      gui.CreateButton(words.Tr("TSettingsBlur", "Abbrechen"), 5, 125, 100, 22, BlurWindow, gui::ButtonStyle::kCancel);
  BlurNextButton =
      gui.CreateButton(words.Tr("TSettingsBlur", "Weiter"), 105, 125, 100, 22, BlurWindow, gui::ButtonStyle::kOk);
  // Its window's events, and so its fields' and buttons', are its own.
  RouteEvents();
}

void TSettingsBlur::BlurWater() {
  gui::Toolkit& gui = program_.Gui;
  const TWaterTexture& texture = *program_.CurrentTexture;
  gui.Hide(BlurWindow);

  if (gui.ButtonState(BlurNoneRadio) != 0) {
    // Shares the raw heights: quick, so no wait message and no job; the
    // document keeps them as the filtered ones.
    TakeBlur(Status(), BlurKind::kNone, nullptr, false);
    return;
  }
  BlurKind kind = BlurKind::kNone;
  if (gui.ButtonState(BlurGaussRadio) != 0) {
    kind = BlurKind::kGauss;
  } else if (gui.ButtonState(BlurAverageRadio) != 0) {
    kind = BlurKind::kAverage;
  } else {
    // Cannot happen: one radio of the group is always selected.
    TakeBlur(Status(), BlurKind::kNone, nullptr, false);
    return;
  }
  // The job filters a copy sharing the texture's fields; the preview keeps
  // playing the texture itself, which the copy replaces once filtered.
  auto copy = texture.SharingFields();
  if (!copy) {
    TakeBlur(copy.AsStatus(), kind, nullptr, false);
    return;
  }
  struct Step {
    std::unique_ptr<TWaterTexture> Texture;
    Status Outcome;
  };
  auto step = std::make_shared<Step>();
  step->Texture = std::move(copy).Value();
  const int radius = BlurRadiusField.Value;
  program_.Job->StartStep(
      WaitMessage(program_.Words),
      [step, kind, radius](const ExecutionContext& context) {
        step->Outcome = kind == BlurKind::kGauss ? step->Texture->BlurGauss(radius, context)
                                                 : step->Texture->BlurAV(radius, context);
      },
      [this, step, kind](bool cancelled) {
        if (cancelled) step->Outcome = Cancelled();
        TakeBlur(step->Outcome, kind, std::move(step->Texture), step->Outcome.Ok());
      });
}

void TSettingsBlur::TakeBlur(const Status& filtered, BlurKind kind, std::unique_ptr<TWaterTexture> texture,
                             bool replace) {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program_.Gui;
  if (!filtered && filtered.Code() == ErrorCode::kCancelled) {
    gui.Show(BlurWindow);
    NoteStepCancelled(program_);
    return;
  }
  if (!filtered) {
    gui.Show(BlurWindow);
    gui.ShowMessage(program_.MainWindow, words.Tr("TSettingsBlur", "Fehler beim Weichzeichnen"),
                    gui::Arg(words.Tr("TSettingsBlur", "Die Textur konnte nicht weichgezeichnet werden: %1."),
                             {ErrorText(words, filtered)}));
    return;
  }
  // Without a filtered copy the texture's own raw heights are kept; that
  // can fail too. The preview's redraw follows the document.
  const Status kept = program_.Doc.HeightsFiltered(kind, BlurRadiusField.Value, replace ? std::move(texture) : nullptr);
  if (!kept) return TakeBlur(kept, kind, nullptr, false);
  program_.DrawDialog->PopUp();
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
