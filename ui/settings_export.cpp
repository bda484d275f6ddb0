/*
 * The export dialog's gadgets, what they enable and how they become settings. The constructor
 * builds the original column of grouped radios and check boxes, then the Add helpers place the
 * help, format, motion, second-column, blend and motion-kind gadgets, and RouteEvents comes last,
 * once every gadget exists. Wanted reads the controls over a copy of the program's settings, and
 * UpdateEnabled greys out a choice with the same Takes test Wanted uses to drop it, so a greyed
 * choice gives its default. SetChoice writes a settings file's values back, and Export asks for a
 * name, confirms replacements, closes the dialog and runs the export as a background job.
 */
#include "ui/settings_export.h"

#include "ui/dialog_style.h"
#include "ui/parameter_field.h"

#include <vector>

#include "messages/translation.h"
#include "export/export_run.h"
#include "export/stale_frames.h"
#include "messages/error_text.h"
#include <algorithm>
#include <memory>

#include "engine/sheet_layout.h"
#include "ui/jobs.h"
#include "ui/feedback.h"
#include "ui/replace_question.h"
#include "export/frame_names.h"

namespace vundral::ui {

namespace {

// The choices FindConflict may refuse after a drawing, as changes to try.
void ExrPictures(TextureSettings& s) { s.Export.Format = PictureFormat::kExr; }
void SixteenBits(TextureSettings& s) { s.Export.Depth = 16; }
// Eight-bit motion depth only means something with the vectors on, so the change tried sets both.
void EightBitMotion(TextureSettings& s) {
  s.Export.MotionVectors = true;
  s.Export.MotionDepth = 8;
}

}  // namespace

TSettingsExport::TSettingsExport(Program& program) : ModalDialog(program) {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program.Gui;
  const int radio = gui::ButtonStyle::kRadio;
  const int check = gui::ButtonStyle::kCheckBox;
  const int group = gui::PanelStyle::kGroup;

  // 70 pixels taller than the original dialog for the Ergebnis box between
  // the Dateien box and the buttons, and 160 more for Format and Bewegung.
  ExportWindow = gui.CreateWindow(words.Tr("TSettingsExport", "Exportieren"), 0, 0, cSecondColumn + cSecondWidth + 5,
                                  400 + cResultHeight + cMotionHeight, program.MainWindow, kDialogStyle);
  // The original column keeps its width; the second column is beside it.
  const int cw = std::min(gui.ClientSize(ExportWindow).Width, 240);

  // Each group's radios choose among themselves; 22 pixels high, 20 apart,
  // as in the blur dialog. Wider than the other dialogs, so that the settings
  // file's check box shows its whole text.
  ExportLayoutPanel =
      gui.CreatePanel(words.Tr("TSettingsExport", "Anordnung"), 5, 5, cw - 10, 110, ExportWindow, group);
  // The layout panel's client width is reused for every panel of the first column, since all four
  // are cw - 10 wide.
  const int pw = gui.ClientSize(ExportLayoutPanel).Width;
  ExportStripRadio = gui.CreateButton(words.Tr("TSettingsExport", "Strip"), 0, 0, pw, 22, ExportLayoutPanel, radio);
  ExportGridRadio = gui.CreateButton(words.Tr("TSettingsExport", "Raster"), 0, 20, pw, 22, ExportLayoutPanel, radio);
  // Grid starts selected, the same as Wanted's fallback when neither Strip nor Einzelbilder is
  // checked.
  gui.SetButtonState(ExportGridRadio, 1);
  ExportFramesRadio =
      gui.CreateButton(words.Tr("TSettingsExport", "Einzelbilder"), 0, 40, pw, 22, ExportLayoutPanel, radio);
  // The label and the field at x 180 leave room between them for the "automatisch" label that
  // AddHelp puts at x 85.
  gui.CreateLabel(words.Tr("TSettingsExport", "Spalten:"), 0, 70, 80, 22, ExportLayoutPanel, 0);
  // 0 is "automatisch": the smallest square grid that holds every frame.
  ExportColumnsField = ParameterField<std::int32_t>(gui, words, "columns", {180, 65, 40, 22, ExportLayoutPanel});

  // The first column's boxes stack 5 pixels apart: 5 + 110 + 5 gives 120, then 210 and 300, and
  // 300 + 65 + 5 gives 370, where AddHelp's Ergebnis box starts.
  ExportNormalsPanel =
      gui.CreatePanel(words.Tr("TSettingsExport", "Normalen"), 5, 120, cw - 10, 85, ExportWindow, group);
  ExportClassicRadio =
      gui.CreateButton(words.Tr("TSettingsExport", "Klassisch"), 0, 0, pw, 22, ExportNormalsPanel, radio);
  // Klassisch is also what Wanted gives when neither OpenGL nor DirectX is checked.
  gui.SetButtonState(ExportClassicRadio, 1);
  ExportOpenGlRadio = gui.CreateButton(words.Tr("TSettingsExport", "OpenGL"), 0, 20, pw, 22, ExportNormalsPanel, radio);
  ExportDirectXRadio =
      gui.CreateButton(words.Tr("TSettingsExport", "DirectX"), 0, 40, pw, 22, ExportNormalsPanel, radio);

  ExportPreviewPanel =
      gui.CreatePanel(words.Tr("TSettingsExport", "Vorschau"), 5, 210, cw - 10, 85, ExportWindow, group);
  ExportNoPreviewRadio =
      gui.CreateButton(words.Tr("TSettingsExport", "keine"), 0, 0, pw, 22, ExportPreviewPanel, radio);
  // keine is also Wanted's fallback when neither WebP nor GIF is checked.
  gui.SetButtonState(ExportNoPreviewRadio, 1);
  ExportWebpRadio = gui.CreateButton(words.Tr("TSettingsExport", "WebP"), 0, 20, pw, 22, ExportPreviewPanel, radio);
  ExportGifRadio = gui.CreateButton(words.Tr("TSettingsExport", "GIF"), 0, 40, pw, 22, ExportPreviewPanel, radio);

  ExportFilesPanel = gui.CreatePanel(words.Tr("TSettingsExport", "Dateien"), 5, 300, cw - 10, 65, ExportWindow, group);
  ExportDepth16Check = gui.CreateButton(words.Tr("TSettingsExport", "16 Bit"), 0, 0, pw, 22, ExportFilesPanel, check);
  ExportSettingsFileCheck = gui.CreateButton(words.Tr("TSettingsExport", "Einstellungen speichern (JSON)"), 0, 20, pw,
                                             22, ExportFilesPanel, check);
  gui.SetButtonState(ExportSettingsFileCheck, 1);

  // 370 + 70 + 160 = 600; the window is 400 + 230 = 630 high, which leaves the 22-pixel buttons
  // their row.
  const int buttons = 370 + cResultHeight + cMotionHeight;
  ExportCancelButton = gui.CreateButton(words.Tr("TSettingsExport", "Abbrechen"), 5, buttons, 115, 22, ExportWindow,
                                        gui::ButtonStyle::kCancel);
  ExportButton = gui.CreateButton(words.Tr("TSettingsExport", "Exportieren"), 120, buttons, 115, 22, ExportWindow,
                                  gui::ButtonStyle::kOk);
  // The helpers place gadgets inside the window and panels made above, so they must come after
  // them.
  AddHelp();
  AddFormatAndMotion();
  AddSheetAndLook();
  AddBlendFigures();
  AddMotionKind();
  // Its window's events, and so its fields' and buttons', are its own.
  RouteEvents();
}

void TSettingsExport::AddFormatAndMotion() {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program_.Gui;
  const int radio = gui::ButtonStyle::kRadio;
  // 370 + 70 = 440, just below the Ergebnis box, which ends at 435; the Bewegung box then runs
  // from 490 to 595, above the buttons at 600.
  const int top = 370 + cResultHeight;
  ExportFormatPanel =
      gui.CreatePanel(words.Tr("TSettingsExport", "Format"), 5, top, 230, 45, ExportWindow, gui::PanelStyle::kGroup);
  ExportPngRadio = gui.CreateButton(words.Tr("TSettingsExport", "PNG"), 0, 0, 110, 22, ExportFormatPanel, radio);
  // PNG is also Wanted's result whenever OpenEXR is unchecked or not taken.
  gui.SetButtonState(ExportPngRadio, 1);
  ExportExrRadio = gui.CreateButton(words.Tr("TSettingsExport", "OpenEXR"), 115, 0, 115, 22, ExportFormatPanel, radio);

  ExportMotionPanel = gui.CreatePanel(words.Tr("TSettingsExport", "Bewegung"), 5, top + 50, 230, 105, ExportWindow,
                                      gui::PanelStyle::kGroup);
  ExportMotionCheck = gui.CreateButton(words.Tr("TSettingsExport", "Bewegungsvektoren"), 0, 0, 230, 22,
                                       ExportMotionPanel, gui::ButtonStyle::kCheckBox);
  // Each pair of radios on a panel of its own: a parent's radios choose
  // among themselves.
  ExportMotionYPanel = gui.CreatePanel("", 0, 20, 230, 22, ExportMotionPanel, 0);
  ExportMotionUpRadio =
      gui.CreateButton(words.Tr("TSettingsExport", "Y oben"), 0, 0, 110, 22, ExportMotionYPanel, radio);
  // Y oben and 16 Bit RGB match Wanted's fallbacks when the other radio of the pair is not
  // checked.
  gui.SetButtonState(ExportMotionUpRadio, 1);
  ExportMotionDownRadio =
      gui.CreateButton(words.Tr("TSettingsExport", "Y unten"), 115, 0, 115, 22, ExportMotionYPanel, radio);
  ExportMotionDepthPanel = gui.CreatePanel("", 0, 40, 230, 22, ExportMotionPanel, 0);
  ExportMotion16Radio =
      gui.CreateButton(words.Tr("TSettingsExport", "16 Bit RGB"), 0, 0, 110, 22, ExportMotionDepthPanel, radio);
  gui.SetButtonState(ExportMotion16Radio, 1);
  ExportMotion8Radio =
      gui.CreateButton(words.Tr("TSettingsExport", "8 Bit RGBA"), 115, 0, 115, 22, ExportMotionDepthPanel, radio);
  gui.SetToolTip(ExportMotionCheck, words.Tr("TSettingsExport",
                                             "<Name>_motion.png neben den Bildern: die Bewegung jedes Texels zum "
                                             "nächsten Frame, für Flipbook-Überblendung"));
  gui.SetToolTip(ExportMotionUpRadio, words.Tr("TSettingsExport", "v wächst nach oben: OpenGL, Unity, Godot"));
  gui.SetToolTip(ExportMotionDownRadio, words.Tr("TSettingsExport", "Bildzeilen: DirectX, Unreal"));
}

// True if either kind is possible; this only enables the check box, while Wanted tests the chosen
// kind, so the box can be enabled yet export no vectors.
bool TSettingsExport::MotionOffered() const {
  return MotionOffered(MotionKind::kFit) || MotionOffered(MotionKind::kSteps);
}

// --- help beside the original choices: what comes out, and for whom ---

void TSettingsExport::AddHelp() {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program_.Gui;
  // An empty label until UpdateHelp finds 0 columns.
  ExportColumnsAutoLabel = gui.CreateLabel("", 85, 65, 90, 22, ExportLayoutPanel, 0);
  ExportResultPanel = gui.CreatePanel(words.Tr("TSettingsExport", "Ergebnis"), 5, 370, 230, cResultHeight - 5,
                                      ExportWindow, gui::PanelStyle::kGroup);
  const int pw = gui.ClientSize(ExportResultPanel).Width;
  ExportSizeLabel = gui.CreateLabel("", 0, 0, pw, 22, ExportResultPanel, 0);
  ExportSizeWarningLabel = gui.CreateLabel("", 0, 20, pw, 22, ExportResultPanel, 0);
  gui.SetToolTip(ExportClassicRadio, words.Tr("TSettingsExport", "Vundrals eigene, wie gezeichnet: +X links, +Y oben"));
  gui.SetToolTip(ExportOpenGlRadio,
                 words.Tr("TSettingsExport", "+X rechts, +Y oben: OpenGL-Engines, Unity, Godot, Blender"));
  gui.SetToolTip(ExportDirectXRadio, words.Tr("TSettingsExport", "+X rechts, +Y unten: DirectX-Engines, Unreal"));
}

// Without a current texture the size and warning labels are emptied, but the file list is still
// refreshed.
void TSettingsExport::UpdateHelp() {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program_.Gui;
  gui.SetText(ExportColumnsAutoLabel, ExportColumnsField.Value == 0 ? words.Tr("TSettingsExport", "automatisch") : "");
  const TWaterTexture* texture = program_.CurrentTexture.get();
  if (texture == nullptr) {
    gui.SetText(ExportSizeLabel, "");
    gui.SetText(ExportSizeWarningLabel, "");
    UpdateList();
    return;
  }
  const ExportSettings wanted = Wanted().Export;
  // The shape gives the cell count, and the geometry gives the pixel size of the sheet or, for
  // single frames, of each file.
  const SheetShape shape = SheetShapeOf(wanted, texture->Frames);
  const SheetGeometry sheet = SheetGeometryOf(wanted, texture->Width, texture->Height, texture->Frames);
  const long long width = sheet.SheetWidth();
  const long long height = sheet.SheetHeight();
  // Cells minus frames; for example a 4 × 3 sheet holding 10 frames leaves 2 empty cells and takes
  // the plural text.
  const int empty = shape.Columns * shape.Rows - (wanted.Layout == ExportLayout::kFrames ? 1 : texture->Frames);
  std::string text;
  if (wanted.Layout == ExportLayout::kFrames) {
    text = gui::Arg(words.Tr("TSettingsExport", "%1 Dateien, je %2 × %3 px"),
                    {std::to_string(texture->Frames), std::to_string(width), std::to_string(height)});
  } else if (empty == 1) {
    text = gui::Arg(words.Tr("TSettingsExport", "%1 × %2 px, 1 leere Zelle"),
                    {std::to_string(width), std::to_string(height)});
  } else if (empty > 1) {
    text = gui::Arg(words.Tr("TSettingsExport", "%1 × %2 px, %3 leere Zellen"),
                    {std::to_string(width), std::to_string(height), std::to_string(empty)});
  } else {
    text = gui::Arg(words.Tr("TSettingsExport", "%1 × %2 px"), {std::to_string(width), std::to_string(height)});
  }
  gui.SetText(ExportSizeLabel, text);
  // Only a side strictly greater than 16384 warns; exactly 16384 does not.
  gui.SetText(ExportSizeWarningLabel, std::max(width, height) > cLargestSide
                                          ? words.Tr("TSettingsExport", "Über 16384 px: viele Engines lehnen das ab")
                                          : "");
  UpdateList();
}

// Any nonzero button state counts as checked.
bool TSettingsExport::Checked(gui::Gadget button) const { return program_.Gui.ButtonState(button) != 0; }

void TSettingsExport::UpdateEnabled() {
  gui::Toolkit& gui = program_.Gui;
  const DrawMode drawn = program_.Made.Pipeline.Draw.Mode;
  auto enable = [&gui](gui::Gadget gadget, bool enabled) {
    if (enabled) {
      gui.Enable(gadget);
    } else {
      gui.Disable(gadget);
    }
  };
  // The columns field only matters for the grid layout.
  enable(ExportColumnsField.Gadget, Checked(ExportGridRadio));
  enable(ExportNormalsPanel, drawn == DrawMode::kNormalMap);
  // What the drawing and the other choices allow is FindConflict's to say.
  const TextureSettings wanted = Wanted();
  // wanted already carries the current choices, so each test is made against what the other
  // controls now say.
  enable(ExportDepth16Check, Takes(wanted, SixteenBits, "depth"));
  enable(ExportFormatPanel, Takes(wanted, ExrPictures, "format"));
  enable(ExportMotionCheck, MotionOffered());
  // Computed once and reused, so the Y sense, depth and kind rows all follow the same condition.
  const bool motion = MotionOffered() && Checked(ExportMotionCheck);
  enable(ExportMotionYPanel, motion);
  // The depth pair also needs the 8-bit change to be taken, which the header ties to PNG.
  enable(ExportMotionDepthPanel, motion && Takes(wanted, EightBitMotion, "motion_vectors.depth"));
  UpdateMotionKindEnabled(motion);
  UpdateSheetAndLookEnabled();
}

void TSettingsExport::BeforeShow() {
  UpdateEnabled();
  UpdateHelp();
  // Figures measured earlier are dropped each time the dialog is shown.
  ClearBlendFigures();
}

TextureSettings TSettingsExport::Wanted() const {
  // A copy of the settings that made the texture, so every pipeline value passes through unchanged
  // except what the dialog sets below.
  TextureSettings wanted = program_.Made;
  const DrawMode drawn = wanted.Pipeline.Draw.Mode;
  // After any other drawing the convention stored in the copy stays as it was.
  if (drawn == DrawMode::kNormalMap) {
    wanted.Pipeline.Draw.Normals = Checked(ExportOpenGlRadio)    ? NormalConvention::kOpenGl
                                   : Checked(ExportDirectXRadio) ? NormalConvention::kDirectX
                                                                 : NormalConvention::kClassic;
  }
  ExportSettings& e = wanted.Export;
  e.Layout = Checked(ExportStripRadio)    ? ExportLayout::kStrip
             : Checked(ExportFramesRadio) ? ExportLayout::kFrames
                                          : ExportLayout::kGrid;
  e.Columns = ExportColumnsField.Value;
  // A choice the drawing does not take (FindConflict) gives its default.
  const bool exr = Checked(ExportExrRadio) && Takes(wanted, ExrPictures, "format");
  e.Format = exr ? PictureFormat::kExr : PictureFormat::kPng;
  e.Depth = Checked(ExportDepth16Check) && Takes(wanted, SixteenBits, "depth") ? 16 : 8;
  e.Preview = Checked(ExportWebpRadio) ? PreviewFormat::kWebp
              : Checked(ExportGifRadio) ? PreviewFormat::kGif
                                        : PreviewFormat::kNone;
  e.WriteSettingsFile = Checked(ExportSettingsFileCheck);
  // The chosen kind, not just any kind, must be possible for vectors to be written.
  e.MotionVectors = MotionOffered(ChosenMotionKind()) && Checked(ExportMotionCheck);
  // With the vectors off, kind, Y sense and depth keep the copied values.
  if (e.MotionVectors) {
    e.MotionVectorKind = ChosenMotionKind();
    e.MotionYAxis = Checked(ExportMotionDownRadio) ? MotionY::kDown : MotionY::kUp;
    e.MotionDepth = Checked(ExportMotion8Radio) && Takes(wanted, EightBitMotion, "motion_vectors.depth") ? 8 : 16;
  }
  // The second column's choices go in last and may change any export field above.
  WantedSheetAndLook(wanted);
  return wanted;
}

void TSettingsExport::SetChoice(const ExportSettings& settings, NormalConvention normals) {
  gui::Toolkit& gui = program_.Gui;
  // Setting a radio's state does not clear the others of its group.
  gui.SetButtonState(ExportStripRadio, settings.Layout == ExportLayout::kStrip ? 1 : 0);
  gui.SetButtonState(ExportGridRadio, settings.Layout == ExportLayout::kGrid ? 1 : 0);
  gui.SetButtonState(ExportFramesRadio, settings.Layout == ExportLayout::kFrames ? 1 : 0);
  ExportColumnsField.Set(settings.Columns);
  UpdateHelp();
  gui.SetButtonState(ExportDepth16Check, settings.Depth == 16 ? 1 : 0);
  gui.SetButtonState(ExportClassicRadio, normals == NormalConvention::kClassic ? 1 : 0);
  gui.SetButtonState(ExportOpenGlRadio, normals == NormalConvention::kOpenGl ? 1 : 0);
  gui.SetButtonState(ExportDirectXRadio, normals == NormalConvention::kDirectX ? 1 : 0);
  gui.SetButtonState(ExportPngRadio, settings.Format == PictureFormat::kPng ? 1 : 0);
  gui.SetButtonState(ExportExrRadio, settings.Format == PictureFormat::kExr ? 1 : 0);
  // Set even if motion is not offered; UpdateEnabled then greys the box and Wanted ignores it.
  gui.SetButtonState(ExportMotionCheck, settings.MotionVectors ? 1 : 0);
  gui.SetButtonState(ExportMotionUpRadio, settings.MotionYAxis == MotionY::kUp ? 1 : 0);
  gui.SetButtonState(ExportMotionDownRadio, settings.MotionYAxis == MotionY::kDown ? 1 : 0);
  gui.SetButtonState(ExportMotion16Radio, settings.MotionDepth == 16 ? 1 : 0);
  gui.SetButtonState(ExportMotion8Radio, settings.MotionDepth == 8 ? 1 : 0);
  SetMotionKind(settings.MotionVectorKind);
  SetSheetAndLook(settings);
  // Run after every state is set, so the greying and the help reflect the loaded values.
  UpdateEnabled();
  UpdateHelp();
}

void TSettingsExport::Export() {
  const gui::Translation& words = program_.Words;
  gui::Toolkit& gui = program_.Gui;
  const std::string path =
      gui.RequestFile(gui::FileRequest{.Title = words.Tr("TSettingsExport", "Exportieren"),
                                       .Extensions = Wanted().Export.Format == PictureFormat::kExr ? "exr" : "png",
                                       .Save = true,
                                       .StartPath = ""});
  // An empty path means the requester was cancelled; nothing changes and the dialog stays open.
  if (path.empty()) return;
  const TextureSettings wanted = Wanted();
  // Every file name the export writes is derived from this stem.
  const std::string stem = WithoutExtension(path);
  // One question, before anything is written, about the files that will be
  // replaced; "Nein" leaves the dialog open with its choices.
  std::vector<std::string> existing = ExistingFiles(settings::ExportFiles(wanted, stem));
  // Old frames the new set no longer has go with it (export/stale_frames.h).
  if (wanted.Export.Layout == ExportLayout::kFrames) {
    // Only single-frame exports can leave older numbered frames behind.
    for (std::string& old : settings::StaleFrameFiles(stem, settings::ExportFiles(wanted, stem)))
      existing.push_back(std::move(old));
  }
  // The question is asked only when at least one file would be replaced.
  if (!existing.empty() && !gui.AskYesNo(program_.MainWindow, words.Tr("TSettingsExport", "Exportieren"),
                                         ReplaceQuestion(words, existing))) {
    return;
  }
  // Gone from the screen before the work starts; the menus come back with it.
  Close();
  // The texture's own image stays as the preview shows it: frames in another
  // convention are shaded into an image of the export's own. The work reads
  // the texture and the reference picture, which stay while it runs (the
  // commands that would change them are disabled).
  const TWaterTexture* texture = program_.CurrentTexture.get();
  // The export gets both the drawing that made the texture and wanted, which carries the chosen
  // convention.
  const DrawSettings drawn = program_.Made.Pipeline.Draw;
  const TImage* reference = program_.ReferenceImage.get();
  // Shared between the work and the completion, which runs later and reads the result the work
  // stored.
  auto written = std::make_shared<Expected<std::vector<std::string>>>(std::vector<std::string>{});
  // The work captures raw pointers to the texture and reference picture, relying on them to stay
  // while it runs as noted above.
  program_.Job->Start(
      words.Tr("TSettingsExport", "Exportiere. Bitte warten..."),
      [texture, drawn, wanted, reference, stem, written](const ExecutionContext& context) {
        *written = settings::ExportWithSettings(*texture, drawn, wanted, reference, stem, context);
      },
      [this, path, written](bool /*cancelled*/) {
        // The completion ignores its flag and tells a cancel from a failure by the stored status
        // code.
        if (written->Ok()) {
          NoteWritten(program_, written->Value());
        } else if (written->AsStatus().Code() == ErrorCode::kCancelled) {
          NoteCancelled(program_);
        } else {
          program_.Gui.ShowMessage(
              program_.MainWindow, program_.Words.Tr("TSettingsExport", "Fehler beim Exportieren"),
              WithDetail(program_.Words,
                         gui::Arg(program_.Words.Tr("TSettingsExport",
                                                    "Die Dateien zu \"%1\" konnten nicht gespeichert werden: %2."),
                                  {path, ErrorText(program_.Words, *written)}),
                         *written));
        }
      });
}

void TSettingsExport::HandleEvent() {
  // Updated first on every event, so the field's Value is current for everything below.
  ExportColumnsField.Update();
  gui::Toolkit& gui = program_.Gui;
  // Leaving the columns field refreshes the "automatisch" label and the sizes.
  if (gui.EventKind() == gui::EventId::kLostFocus && gui.EventSource() == ExportColumnsField.Gadget) UpdateHelp();
  // An event the second column handles goes no further.
  if (UpdateSheetAndLook()) return;
  if (gui.EventKind() != gui::EventId::kAction) return;
  const gui::Gadget source = gui.EventSource();
  // Only these controls change what is enabled or the size help, so only they refresh both.
  if (source == ExportStripRadio || source == ExportGridRadio || source == ExportFramesRadio ||
             source == ExportPngRadio || source == ExportExrRadio || source == ExportMotionCheck) {
    UpdateEnabled();
    UpdateHelp();
  } else if (source == ExportBlendMeasureButton) {
    // Blend figures are measured only on demand.
    MeasureBlends();
  }
}

}  // namespace vundral::ui
