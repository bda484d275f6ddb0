// The export dialog's kind of motion vectors, the last row of the Bewegung
// box: fitted (the default) or the circular waves' whole steps. A kind the
// texture's model cannot have is greyed out; which one that is comes from
// the one table of such rules, settings::FindConflict.
#include "messages/translation.h"
#include "model/parameters.h"
#include "ui/settings_export.h"

namespace vundral::ui {

void TSettingsExport::AddMotionKind() {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program_.Gui;
  const int radio = gui::ButtonStyle::kRadio;
  // A panel of its own: its radios choose among themselves.
  ExportMotionKindPanel = gui.CreatePanel("", 0, 60, 230, 22, ExportMotionPanel, 0);
  gui.CreateLabel(words.Tr("TSettingsExport", "Art:"), 0, 0, 40, 22, ExportMotionKindPanel, 0);
  ExportMotionFitRadio =
      gui.CreateButton(words.Tr("TSettingsExport", "Angepasst"), 40, 0, 95, 22, ExportMotionKindPanel, radio);
  gui.SetButtonState(ExportMotionFitRadio, 1);
  ExportMotionStepsRadio =
      gui.CreateButton(words.Tr("TSettingsExport", "Schritte"), 140, 0, 90, 22, ExportMotionKindPanel, radio);
  gui.SetToolTip(ExportMotionFitRadio,
                 words.Tr("TSettingsExport",
                          "So angepasst, dass die Überblendung entlang der Vektoren den wahren Zwischenbildern am "
                          "nächsten kommt"));
  gui.SetToolTip(ExportMotionStepsRadio,
                 words.Tr("TSettingsExport", "Die ganzen Schritte der Kreiswellen, nach ihren Höhen gewichtet"));
}

bool TSettingsExport::MotionOffered(MotionKind kind) const {
  // Asked with nothing else of the export chosen that could refuse first.
  TextureSettings probe = program_.Made;
  probe.Export = ExportSettings{};
  probe.Export.MotionVectors = true;
  probe.Export.MotionVectorKind = kind;
  const std::optional<settings::Conflict> refused = settings::FindConflict(probe);
  return !refused || refused->Key == nullptr || std::string(refused->Key).rfind("motion_vectors", 0) != 0;
}

MotionKind TSettingsExport::ChosenMotionKind() const {
  return Checked(ExportMotionStepsRadio) && MotionOffered(MotionKind::kSteps) ? MotionKind::kSteps
                                                                               : MotionKind::kFit;
}

void TSettingsExport::UpdateMotionKindEnabled(bool motion) {
  gui::Toolkit& gui = program_.Gui;
  auto enable = [&gui](gui::Gadget gadget, bool enabled) {
    if (enabled) {
      gui.Enable(gadget);
    } else {
      gui.Disable(gadget);
    }
  };
  enable(ExportMotionKindPanel, motion);
  enable(ExportMotionFitRadio, motion && MotionOffered(MotionKind::kFit));
  enable(ExportMotionStepsRadio, motion && MotionOffered(MotionKind::kSteps));
}

void TSettingsExport::SetMotionKind(MotionKind kind) {
  program_.Gui.SetButtonState(ExportMotionFitRadio, kind == MotionKind::kFit ? 1 : 0);
  program_.Gui.SetButtonState(ExportMotionStepsRadio, kind == MotionKind::kSteps ? 1 : 0);
}

}  // namespace vundral::ui
