// The export dialog's second column: sheets for mipmaps, the preview's look,
// and the list of every file an export writes.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/sheet_layout.h"
#include "messages/translation.h"
#include "export/export_run.h"
#include "model/parameters.h"
#include "ui/dialog_style.h"
#include "ui/parameter_field.h"
#include "ui/number_text.h"
#include "ui/settings_export.h"

namespace vundral::ui {

namespace {

// A field's value as typed so far, clamped as the field will clamp it when
// it is left: the list follows every key stroke.
template <class T>
T Typed(gui::Toolkit& gui, const TNumberField<T>& field) {
  // The text is parsed as a real or an integer, matching the field's type.
  T v;
  if constexpr (std::is_same_v<T, double>) {
    v = ParseRealText(gui.GetText(field.Gadget));
  } else {
    v = ParseIntegerText(gui.GetText(field.Gadget));
  }
  // Written as a negated comparison so that a NaN from the real parser also falls to MinVal.
  // Example with range 1..64: typed 0 gives 1, and typed 100 gives 64.
  if (!(v >= field.MinVal)) v = field.MinVal;
  if (v > field.MaxVal) v = field.MaxVal;
  return v;
}

// The lit preview, which FindConflict takes after a normal map only.
void LitPreview(TextureSettings& s) { s.Export.PreviewShows = PreviewView::kLit; }

// Fills the translated pixel-size pattern, for example 2048 and 1024 into "%1 × %2 px".
std::string Size(const gui::Translation& words, long long width, long long height) {
  return gui::Arg(words.Tr("TSettingsExport", "%1 × %2 px"), {std::to_string(width), std::to_string(height)});
}

}  // namespace

void TSettingsExport::AddSheetAndLook() {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program_.Gui;
  const int radio = gui::ButtonStyle::kRadio;
  const int group = gui::PanelStyle::kGroup;
  const int x = cSecondColumn, w = cSecondWidth;

  // pw, the client width of this panel, places every field at pw − 50 with width 40. It is reused
  // for the look and list panels, which are created with the same width w and style.
  ExportSheetPanel =
      gui.CreatePanel(words.Tr("TSettingsExport", "Raster für Mipmaps"), x, 5, w, 90, ExportWindow, group);
  const int pw = gui.ClientSize(ExportSheetPanel).Width;
  gui.CreateLabel(words.Tr("TSettingsExport", "Zeilen:"), 0, 5, 80, 22, ExportSheetPanel, 0);
  ExportRowsAutoLabel = gui.CreateLabel("", 85, 5, 120, 22, ExportSheetPanel, 0);
  ExportRowsField = ParameterField<std::int32_t>(gui, words, "rows", {pw - 50, 0, 40, 22, ExportSheetPanel});
  gui.CreateLabel(words.Tr("TSettingsExport", "Rand (Texel):"), 0, 30, 120, 22, ExportSheetPanel, 0);
  ExportGutterField = ParameterField<std::int32_t>(gui, words, "gutter", {pw - 50, 25, 40, 22, ExportSheetPanel});
  ExportPowerOfTwoCheck = gui.CreateButton(words.Tr("TSettingsExport", "Zweierpotenz (8 × 4 für 32 Frames)"), 0, 50, pw,
                                           22, ExportSheetPanel, gui::ButtonStyle::kCheckBox);
  gui.SetToolTip(ExportGutterField.Gadget,
                 words.Tr("TSettingsExport",
                          "Texel um jede Zelle, gefüllt mit dem eigenen, umlaufenden Frame: keine "
                          "Nähte in den Mipmaps"));
  gui.SetToolTip(ExportPowerOfTwoCheck,
                 words.Tr("TSettingsExport", "Spalten und Zeilen als Zweierpotenzen, wie Engines sie erwarten"));

  ExportLookPanel = gui.CreatePanel(words.Tr("TSettingsExport", "Vorschaubild"), x, 100, w, 175, ExportWindow, group);
  // ExportLookViewPanel holds only the output and lit radios. They choose only between themselves,
  // and UpdateSheetAndLookEnabled can grey out the whole choice at once.
  ExportLookViewPanel = gui.CreatePanel("", 0, 0, pw, 22, ExportLookPanel, 0);
  ExportOutputRadio =
      gui.CreateButton(words.Tr("TSettingsExport", "Ausgabe"), 0, 0, 110, 22, ExportLookViewPanel, radio);
  gui.SetButtonState(ExportOutputRadio, 1);
  ExportLitRadio =
      gui.CreateButton(words.Tr("TSettingsExport", "Beleuchtet"), 115, 0, pw - 115, 22, ExportLookViewPanel, radio);
  gui.SetToolTip(ExportLitRadio, words.Tr("TSettingsExport", "Die Normalmap beleuchtet, wie die beleuchtete Ansicht"));
  gui.CreateLabel(words.Tr("TSettingsExport", "Licht X:"), 0, 30, 120, 22, ExportLookPanel, 0);
  ExportLitXField = ParameterField<double>(gui, words, "lit_x", {pw - 50, 25, 40, 22, ExportLookPanel});
  gui.CreateLabel(words.Tr("TSettingsExport", "Licht Y:"), 0, 55, 120, 22, ExportLookPanel, 0);
  ExportLitYField = ParameterField<double>(gui, words, "lit_y", {pw - 50, 50, 40, 22, ExportLookPanel});
  gui.CreateLabel(words.Tr("TSettingsExport", "Grundfarbe:"), 0, 80, 120, 22, ExportLookPanel, 0);
  // The swatch only shows LitColor. A click on it is handled in UpdateSheetAndLook, which opens a
  // colour request.
  ExportLitColorSwatch = gui.CreatePanel("", pw - 50, 75, 40, 22, ExportLookPanel, gui::PanelStyle::kSwatch);
  gui.SetGadgetColor(ExportLitColorSwatch, int(RedOf(LitColor)), int(GreenOf(LitColor)), int(BlueOf(LitColor)));
  gui.CreateLabel(words.Tr("TSettingsExport", "Kacheln (N × N):"), 0, 105, 150, 22, ExportLookPanel, 0);
  ExportTilesField = ParameterField<std::int32_t>(gui, words, "preview_tiles", {pw - 50, 100, 40, 22, ExportLookPanel});
  gui.CreateLabel(words.Tr("TSettingsExport", "Bilder pro Sekunde:"), 0, 130, 150, 22, ExportLookPanel, 0);
  ExportFpsField = ParameterField<std::int32_t>(gui, words, "preview_fps", {pw - 50, 125, 40, 22, ExportLookPanel});

  // Height is 20 px per line, the same step the list labels are placed at below, plus 25.
  ExportListPanel = gui.CreatePanel(words.Tr("TSettingsExport", "Alle Dateien"), x, 280, w, 20 * cListLines + 25,
                                    ExportWindow, group);
  for (int i = 0; i < cListLines; ++i) ExportListLabels[i] = gui.CreateLabel("", 0, 20 * i, pw, 22, ExportListPanel, 0);
}

void TSettingsExport::UpdateSheetAndLookEnabled() {
  gui::Toolkit& gui = program_.Gui;
  auto enable = [&gui](gui::Gadget gadget, bool enabled) {
    if (enabled) {
      gui.Enable(gadget);
    } else {
      gui.Disable(gadget);
    }
  };
  // The power-of-two check only counts in the grid layout. When it is on, WantedSheetAndLook takes
  // columns and rows from PowerOfTwoShape, so both fields are greyed out.
  const bool grid = Checked(ExportGridRadio);
  const bool powers = grid && Checked(ExportPowerOfTwoCheck);
  enable(ExportPowerOfTwoCheck, grid);
  enable(ExportColumnsField.Gadget, grid && !powers);
  enable(ExportRowsField.Gadget, grid && !powers);
  // Gutter is greyed out only for the frames layout, where WantedSheetAndLook writes 0.
  enable(ExportGutterField.Gadget, !Checked(ExportFramesRadio));
  const bool preview = !Checked(ExportNoPreviewRadio);
  // Whether program_.Made would accept the lit view, tested by Takes with LitPreview and the key
  // "preview_view". If not, the view radios and all light fields are greyed out.
  const bool litTaken = Takes(program_.Made, LitPreview, "preview_view");
  enable(ExportLookViewPanel, preview && litTaken);
  const bool lit = preview && litTaken && Checked(ExportLitRadio);
  enable(ExportLitXField.Gadget, lit);
  enable(ExportLitYField.Gadget, lit);
  enable(ExportLitColorSwatch, lit);
  // Tiles and frame rate apply to either view, so they need only some preview format.
  enable(ExportTilesField.Gadget, preview);
  enable(ExportFpsField.Gadget, preview);
}

// Branches on wanted.Export's Layout and Preview, so those must already be set when this is
// called.
void TSettingsExport::WantedSheetAndLook(TextureSettings& wanted) const {
  gui::Toolkit& gui = program_.Gui;
  ExportSettings& e = wanted.Export;
  // Columns are read first and then overwritten when the power-of-two grid applies. For example,
  // 32 frames give 8 × 4, as the checkbox label says.
  e.Columns = Typed(gui, ExportColumnsField);
  e.Rows = e.Layout == ExportLayout::kGrid ? Typed(gui, ExportRowsField) : 0;
  if (e.Layout == ExportLayout::kGrid && Checked(ExportPowerOfTwoCheck)) {
    const SheetShape shape = PowerOfTwoShape(wanted.Pipeline.Water.Frames);
    e.Columns = shape.Columns;
    e.Rows = shape.Rows;
  }
  e.Gutter = e.Layout == ExportLayout::kFrames ? 0 : Typed(gui, ExportGutterField);
  // Without a preview, the preview fields of wanted are left as they were.
  if (e.Preview == PreviewFormat::kNone) return;
  // Unlike the enabling, this tests wanted rather than program_.Made. When lit is false,
  // PreviewShows, LitX, LitY and LitColor keep whatever wanted already held.
  const bool lit = Checked(ExportLitRadio) && Takes(wanted, LitPreview, "preview_view");
  if (lit) {
    e.PreviewShows = PreviewView::kLit;
    e.LitX = Typed(gui, ExportLitXField);
    e.LitY = Typed(gui, ExportLitYField);
    e.LitColor = LitColor;
  }
  e.PreviewTiles = Typed(gui, ExportTilesField);
  e.PreviewFps = Typed(gui, ExportFpsField);
}

void TSettingsExport::SetSheetAndLook(const ExportSettings& settings) {
  gui::Toolkit& gui = program_.Gui;
  ExportRowsField.Set(settings.Rows);
  ExportGutterField.Set(settings.Gutter);
  // The check is always cleared, so in the grid layout the row field is enabled and shows
  // settings.Rows as stored.
  gui.SetButtonState(ExportPowerOfTwoCheck, 0);
  gui.SetButtonState(ExportNoPreviewRadio, settings.Preview == PreviewFormat::kNone ? 1 : 0);
  gui.SetButtonState(ExportWebpRadio, settings.Preview == PreviewFormat::kWebp ? 1 : 0);
  gui.SetButtonState(ExportGifRadio, settings.Preview == PreviewFormat::kGif ? 1 : 0);
  gui.SetButtonState(ExportOutputRadio, settings.PreviewShows == PreviewView::kOutput ? 1 : 0);
  gui.SetButtonState(ExportLitRadio, settings.PreviewShows == PreviewView::kLit ? 1 : 0);
  ExportLitXField.Set(settings.LitX);
  ExportLitYField.Set(settings.LitY);
  // LitColor is kept as a member because the swatch holds no value of its own. WantedSheetAndLook
  // and the colour request read it from here.
  LitColor = settings.LitColor;
  gui.SetGadgetColor(ExportLitColorSwatch, int(RedOf(LitColor)), int(GreenOf(LitColor)), int(BlueOf(LitColor)));
  ExportTilesField.Set(settings.PreviewTiles);
  ExportFpsField.Set(settings.PreviewFps);
}

bool TSettingsExport::UpdateSheetAndLook() {
  gui::Toolkit& gui = program_.Gui;
  ExportRowsField.Update();
  ExportGutterField.Update();
  ExportLitXField.Update();
  ExportLitYField.Update();
  ExportTilesField.Update();
  ExportFpsField.Update();
  // The swatch is a panel, so a click on it is recognised as a mouse-up on that gadget rather than
  // as an action.
  const gui::Gadget source = gui.EventSource();
  if (gui.EventKind() == gui::EventId::kMouseUp && source == ExportLitColorSwatch) {
    const gui::Rgb start{int(RedOf(LitColor)), int(GreenOf(LitColor)), int(BlueOf(LitColor))};
    // A cancelled request leaves LitColor unchanged, but the event still counts as handled. A
    // chosen colour is stored fully opaque (alpha 255).
    if (const std::optional<gui::Rgb> chosen = gui.RequestColor(start)) {
      LitColor = MakeArgb(255, unsigned(chosen->Red), unsigned(chosen->Green), unsigned(chosen->Blue));
      gui.SetGadgetColor(ExportLitColorSwatch, chosen->Red, chosen->Green, chosen->Blue);
    }
    return true;
  }
  // Only actions and focus losses can change a choice. Anything else is left to the caller by
  // returning false.
  if (gui.EventKind() != gui::EventId::kAction && gui.EventKind() != gui::EventId::kLostFocus) return false;
  // Every choice that changes what is written: text fields report each
  // change of their text as an action.
  const gui::Gadget choices[] = {ExportColumnsField.Gadget, ExportRowsField.Gadget, ExportGutterField.Gadget,
                                 ExportPowerOfTwoCheck,     ExportOutputRadio,      ExportLitRadio,
                                 ExportLitXField.Gadget,    ExportLitYField.Gadget, ExportTilesField.Gadget,
                                 ExportFpsField.Gadget,     ExportNoPreviewRadio,   ExportWebpRadio,
                                 ExportGifRadio,            ExportClassicRadio,     ExportOpenGlRadio,
                                 ExportDirectXRadio,        ExportDepth16Check,     ExportSettingsFileCheck,
                                 ExportMotionUpRadio,       ExportMotionDownRadio,  ExportMotion16Radio,
                                 ExportMotion8Radio,        ExportMotionFitRadio,   ExportMotionStepsRadio};
  // Events from gadgets not in the list are not this method's. For listed ones, enabling and help
  // are refreshed and true marks the event handled.
  if (std::find(std::begin(choices), std::end(choices), source) == std::end(choices)) return false;
  UpdateEnabled();
  UpdateHelp();
  return true;
}

// Lines are gathered first and then written to the cListLines labels. Extra lines are dropped and
// unused labels are emptied; with no texture, every label is blank.
void TSettingsExport::UpdateList() {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program_.Gui;
  std::vector<std::string> lines;
  const TWaterTexture* texture = program_.CurrentTexture.get();
  bool conflict = false;
  if (texture != nullptr) {
    const TextureSettings wanted = Wanted();
    const ExportSettings& e = wanted.Export;
    const int frames = texture->Frames;
    // The index at walks files in the order used below: pictures, then motion vectors, then the
    // preview, then the settings file.
    const std::vector<std::string> files = settings::ExportFiles(wanted, words.Tr("TSettingsExport", "Name"));
    const SheetGeometry g = SheetGeometryOf(e, texture->Width, texture->Height, frames);
    const long long width = g.SheetWidth(), height = g.SheetHeight();
    // In the frames layout there is one file per frame, otherwise one sheet. For example, frames
    // layout with 32 frames and motion vectors gives two lines, for files 0–31 and 32–63.
    const std::size_t perKind = e.Layout == ExportLayout::kFrames ? std::size_t(frames) : 1;
    // largest tracks the longest side of any written image, so that sides above cLargestSide get a
    // warning.
    long long largest = std::max(width, height);
    std::size_t at = 0;
    // The pictures, then the motion vectors: one line each.
    const auto pictures = [&](std::size_t count) {
      // A single file gets a line of its own. A run is shown as first … last with its count and
      // the shared size.
      if (count == 1) {
        lines.push_back(files[at] + ": " + Size(words, width, height));
      } else {
        lines.push_back(
            gui::Arg(words.Tr("TSettingsExport", "%1 … %2: %3 Dateien, je %4"),
                     {files[at], files[at + count - 1], std::to_string(count), Size(words, width, height)}));
      }
      at += count;
    };
    pictures(perKind);
    if (e.MotionVectors) pictures(perKind);
    if (e.Preview != PreviewFormat::kNone) {
      // The preview's side is the texture's side times the tile count, computed in long long. For
      // example, 512 × 4 gives 2048.
      const long long pw = (long long)texture->Width * e.PreviewTiles, ph = (long long)texture->Height * e.PreviewTiles;
      largest = std::max({largest, pw, ph});
      lines.push_back(
          gui::Arg(words.Tr("TSettingsExport", "%1: %2, %3 Frames, %4 Bilder/s"),
                   {files[at++], Size(words, pw, ph), std::to_string(frames), std::to_string(e.PreviewFps)}));
    }
    if (e.WriteSettingsFile)
      lines.push_back(gui::Arg(words.Tr("TSettingsExport", "%1: alle Einstellungen"), {files[at++]}));
    // The total comes from files.size(), with a separate singular text for exactly one file.
    lines.push_back(files.size() == 1
                        ? words.Tr("TSettingsExport", "Zusammen 1 Datei")
                        : gui::Arg(words.Tr("TSettingsExport", "Zusammen %1 Dateien"), {std::to_string(files.size())}));
    if (largest > cLargestSide)
      lines.push_back(words.Tr("TSettingsExport", "Über 16384 px: viele Engines lehnen das ab"));
    // Any conflict disables the Export button below. A "rows" conflict names the cells against the
    // frames, for example 4 × 4 = 16 cells for 32 frames; any other key gets a general text.
    if (const auto refused = settings::FindConflict(wanted)) {
      conflict = true;
      const SheetShape shape = SheetShapeOf(e, frames);
      lines.push_back(
          refused->Key == std::string("rows")
              ? gui::Arg(words.Tr("TSettingsExport", "%1 × %2 Zellen sind weniger als %3 Frames"),
                         {std::to_string(shape.Columns), std::to_string(shape.Rows), std::to_string(frames)})
              : words.Tr("TSettingsExport", "Diese Wahl passt nicht zur Zeichnung"));
    }
  }
  for (int i = 0; i < cListLines; ++i)
    gui.SetText(ExportListLabels[i], std::size_t(i) < lines.size() ? lines[std::size_t(i)] : "");
  // With the power-of-two grid, the rows label shows the chosen shape and the columns label is
  // cleared. Otherwise only the rows label changes, reading "automatisch" when the typed rows are
  // 0.
  if (texture != nullptr && Checked(ExportGridRadio) && Checked(ExportPowerOfTwoCheck)) {
    // The grid chosen for the artist, where the fields would say "automatisch".
    const SheetShape shape = PowerOfTwoShape(texture->Frames);
    gui.SetText(ExportColumnsAutoLabel, "");
    gui.SetText(ExportRowsAutoLabel, gui::Arg(words.Tr("TSettingsExport", "%1 × %2 Zellen"),
                                              {std::to_string(shape.Columns), std::to_string(shape.Rows)}));
  } else {
    gui.SetText(ExportRowsAutoLabel,
                Typed(gui, ExportRowsField) == 0 ? words.Tr("TSettingsExport", "automatisch") : "");
  }
  // With no texture, conflict stays false, so the button is enabled.
  if (conflict) {
    gui.Disable(ExportButton);
  } else {
    gui.Enable(ExportButton);
  }
}

}  // namespace vundral::ui
