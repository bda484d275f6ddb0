// The export dialog's blend figures: what vundral-cli --blend-report prints,
// for the texture shown.
#include <charconv>

#include "engine/blend_report.h"
#include "messages/translation.h"
#include "ui/settings_export.h"

namespace vundral::ui {

namespace {

// Writes v in fixed notation with six digits after the point, for example 0.25 as "0.250000".
// to_chars writes no terminating zero, so the string is built from text up to the returned end
// pointer before words.Decimal receives it.
std::string Figure(const gui::Translation& words, double v) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 6).ptr;
  return words.Decimal(std::string(text, end));
}

}  // namespace

void TSettingsExport::AddBlendFigures() {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program_.Gui;
  // The panel's client width pw, read next, lets the three labels reach its right edge.
  ExportBlendPanel = gui.CreatePanel(words.Tr("TSettingsExport", "Überblendung: Fehler bei b = ½"), cSecondColumn,
                                     cBlendTop, cSecondWidth, cBlendHeight, ExportWindow, gui::PanelStyle::kGroup);
  const int pw = gui.ClientSize(ExportBlendPanel).Width;
  // The first figure's label starts at x 85, just right of the 80-wide button, and shares its row.
  // The other two labels take full-width rows at y 20 and 40.
  ExportBlendMeasureButton =
      gui.CreateButton(words.Tr("TSettingsExport", "Messen"), 0, 0, 80, 22, ExportBlendPanel, gui::ButtonStyle::kPush);
  ExportBlendNoneLabel = gui.CreateLabel("", 85, 0, pw - 85, 22, ExportBlendPanel, 0);
  ExportBlendCrossfadeLabel = gui.CreateLabel("", 0, 20, pw, 22, ExportBlendPanel, 0);
  ExportBlendMotionLabel = gui.CreateLabel("", 0, 40, pw, 22, ExportBlendPanel, 0);
  gui.SetToolTip(
      ExportBlendMeasureButton,
      words.Tr("TSettingsExport",
               "Mittlerer Fehler jeder Überblendung gegen das wahre Zwischenbild, als Teil der größten Höhe"));
}

// MeasureBlends calls this before anything else, so a missing texture or a failed measurement
// leaves no figures from an earlier run.
void TSettingsExport::ClearBlendFigures() {
  gui::Toolkit& gui = program_.Gui;
  gui.SetText(ExportBlendNoneLabel, "");
  gui.SetText(ExportBlendCrossfadeLabel, "");
  gui.SetText(ExportBlendMotionLabel, "");
}

void TSettingsExport::MeasureBlends() {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program_.Gui;
  ClearBlendFigures();
  const TWaterTexture* texture = program_.CurrentTexture.get();
  if (texture == nullptr) return;
  // A copy of the wanted export settings with MotionVectors forced on. The motion figure is
  // therefore measured even when the dialog has motion vectors switched off.
  ExportSettings wanted = Wanted().Export;
  wanted.MotionVectors = true;
  auto figures = vundral::MeasureBlends(*texture, wanted, ExecutionContext{});
  // On failure only the first label gets text; the other two stay empty from ClearBlendFigures.
  if (!figures) {
    gui.SetText(ExportBlendNoneLabel, words.Tr("TSettingsExport", "nicht messbar"));
    return;
  }
  const BlendFigures& f = figures.Value();
  gui.SetText(ExportBlendNoneLabel, gui::Arg(words.Tr("TSettingsExport", "ohne: %1"), {Figure(words, f.None)}));
  gui.SetText(ExportBlendCrossfadeLabel,
              gui::Arg(words.Tr("TSettingsExport", "überblendet: %1"), {Figure(words, f.Crossfade)}));
  gui.SetText(ExportBlendMotionLabel,
              gui::Arg(words.Tr("TSettingsExport", "mit Bewegungsvektoren: %1"), {Figure(words, f.Motion)}));
}

}  // namespace vundral::ui
