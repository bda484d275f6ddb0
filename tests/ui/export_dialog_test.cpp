// The export dialog and the two new Datei items on the scripted toolkit:
// the items' states in every phase, the dialog's layout and greyed states,
// and what an export writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "engine/blend_report.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/random_source.h"
#include "export/export_run.h"
#include "model/parameters.h"
#include "export/settings_file.h"
#include "tests/ui/ui_fixture.h"
#include "ui/settings_export.h"

namespace vundral::ui {
namespace {

using K = GadgetKind;

// Fixture for the export dialog on the scripted toolkit, built on UiTest. Its helpers read gadget
// states and bring a texture through water, blur and draw before the dialog is opened.
class ExportDialogTest : public UiTest {
 protected:
  // Dereferences program.ExportDialog, so it can only be used once the program has built the
  // dialog.
  TSettingsExport& Export() { return *program.ExportDialog; }
  bool Reachable(gui::Gadget g) const { return tk.IsReachable(g); }
  // Any nonzero Checked state counts as checked.
  bool Checked(gui::Gadget g) const { return tk.State(g).Checked != 0; }
  // A drawn texture through the three dialogs, drawn in the radio's mode.
  void MakeTextureDrawnWith(gui::Gadget (TSettingsDraw::*radio)) {
    // Creating the texture leaves the blur dialog open (see the phase test below), so the blur and
    // draw steps must follow in this order.
    CreateTexture(8, 8, 3);
    BlurWith(Blur().BlurNoneRadio);
    // The pointer to member picks the draw dialog's radio for the wanted mode, so one helper
    // serves heightmaps, normal maps and textures.
    DrawWith(Draw().*radio);
  }
};

// Checks the hidden dialog right after the program is built: its window, the position and parent
// of each gadget, and the radio and check states chosen by default.
TEST_F(ExportDialogTest, BuildsEveryGadgetOfItsLayoutHiddenWithTheDefaultChoices) {
  const auto& window = tk.State(Export().ExportWindow);
  // Comparing one tuple reports all five window properties in a single failure.
  EXPECT_EQ(std::make_tuple(window.Text, window.Width, window.Height, window.Style, window.Parent),
            std::make_tuple(std::string("Exportieren"), 570, 630, 609, program.MainWindow));
  EXPECT_FALSE(window.Shown);
  // Each row names its parent by the parent's text. An empty parent text refers to one of the
  // untitled panels that hold a row of radios.
  ExpectLayout(tk, Export().ExportWindow,
               {
                   {K::kPanel, "Anordnung", "Exportieren", 5, 5, 230, 110, 8},
                   {K::kButton, "Strip", "Anordnung", 0, 0, 230, 22, 3},
                   {K::kButton, "Raster", "Anordnung", 0, 20, 230, 22, 3},
                   {K::kButton, "Einzelbilder", "Anordnung", 0, 40, 230, 22, 3},
                   {K::kLabel, "Spalten:", "Anordnung", 0, 70, 80, 22, 0},
                   {K::kTextField, "0", "Anordnung", 180, 65, 40, 22, 0},
                   {K::kPanel, "Normalen", "Exportieren", 5, 120, 230, 85, 8},
                   {K::kButton, "Klassisch", "Normalen", 0, 0, 230, 22, 3},
                   {K::kButton, "OpenGL", "Normalen", 0, 20, 230, 22, 3},
                   {K::kButton, "DirectX", "Normalen", 0, 40, 230, 22, 3},
                   {K::kPanel, "Vorschau", "Exportieren", 5, 210, 230, 85, 8},
                   {K::kButton, "keine", "Vorschau", 0, 0, 230, 22, 3},
                   {K::kButton, "WebP", "Vorschau", 0, 20, 230, 22, 3},
                   {K::kButton, "GIF", "Vorschau", 0, 40, 230, 22, 3},
                   {K::kPanel, "Dateien", "Exportieren", 5, 300, 230, 65, 8},
                   {K::kButton, "16 Bit", "Dateien", 0, 0, 230, 22, gui::ButtonStyle::kCheckBox},
                   {K::kButton, "Einstellungen speichern (JSON)", "Dateien", 0, 20, 230, 22,
                    gui::ButtonStyle::kCheckBox},
                   {K::kButton, "Abbrechen", "Exportieren", 5, 600, 115, 22, 5},
                   {K::kButton, "Exportieren", "Exportieren", 120, 600, 115, 22, 4},
                   // Help added after the original gadgets; the buttons moved down to make room.
                   {K::kLabel, "", "Anordnung", 85, 65, 90, 22, 0},
                   {K::kPanel, "Ergebnis", "Exportieren", 5, 370, 230, 65, 8},
                   {K::kLabel, "", "Ergebnis", 0, 0, 230, 22, 0},
                   {K::kLabel, "", "Ergebnis", 0, 20, 230, 22, 0},
                   // The format and the motion vectors after the help; the buttons moved down again.
                   {K::kPanel, "Format", "Exportieren", 5, 440, 230, 45, 8},
                   {K::kButton, "PNG", "Format", 0, 0, 110, 22, 3},
                   {K::kButton, "OpenEXR", "Format", 115, 0, 115, 22, 3},
                   {K::kPanel, "Bewegung", "Exportieren", 5, 490, 230, 105, 8},
                   {K::kButton, "Bewegungsvektoren", "Bewegung", 0, 0, 230, 22, gui::ButtonStyle::kCheckBox},
                   {K::kPanel, "", "Bewegung", 0, 20, 230, 22, 0},
                   {K::kButton, "Y oben", "", 0, 0, 110, 22, 3},
                   {K::kButton, "Y unten", "", 115, 0, 115, 22, 3},
                   {K::kPanel, "", "Bewegung", 0, 40, 230, 22, 0},
                   {K::kButton, "16 Bit RGB", "", 0, 0, 110, 22, 3},
                   {K::kButton, "8 Bit RGBA", "", 115, 0, 115, 22, 3},
                   // The second column: sheets for mipmaps, the preview's look, every file.
                   {K::kPanel, "Raster für Mipmaps", "Exportieren", 245, 5, 320, 90, 8},
                   {K::kLabel, "Zeilen:", "Raster für Mipmaps", 0, 5, 80, 22, 0},
                   {K::kLabel, "", "Raster für Mipmaps", 85, 5, 120, 22, 0},
                   {K::kTextField, "0", "Raster für Mipmaps", 270, 0, 40, 22, 0},
                   {K::kLabel, "Rand (Texel):", "Raster für Mipmaps", 0, 30, 120, 22, 0},
                   {K::kTextField, "0", "Raster für Mipmaps", 270, 25, 40, 22, 0},
                   {K::kButton, "Zweierpotenz (8 × 4 für 32 Frames)", "Raster für Mipmaps", 0, 50, 320, 22,
                    gui::ButtonStyle::kCheckBox},
                   {K::kPanel, "Vorschaubild", "Exportieren", 245, 100, 320, 175, 8},
                   {K::kPanel, "", "Vorschaubild", 0, 0, 320, 22, 0},
                   {K::kButton, "Ausgabe", "", 0, 0, 110, 22, 3},
                   {K::kButton, "Beleuchtet", "", 115, 0, 205, 22, 3},
                   {K::kLabel, "Licht X:", "Vorschaubild", 0, 30, 120, 22, 0},
                   {K::kTextField, "0.000", "Vorschaubild", 270, 25, 40, 22, 0},
                   {K::kLabel, "Licht Y:", "Vorschaubild", 0, 55, 120, 22, 0},
                   {K::kTextField, "0.000", "Vorschaubild", 270, 50, 40, 22, 0},
                   {K::kLabel, "Grundfarbe:", "Vorschaubild", 0, 80, 120, 22, 0},
                   {K::kPanel, "", "Vorschaubild", 270, 75, 40, 22, gui::PanelStyle::kSwatch},
                   {K::kLabel, "Kacheln (N × N):", "Vorschaubild", 0, 105, 150, 22, 0},
                   {K::kTextField, "1", "Vorschaubild", 270, 100, 40, 22, 0},
                   {K::kLabel, "Bilder pro Sekunde:", "Vorschaubild", 0, 130, 150, 22, 0},
                   {K::kTextField, "10", "Vorschaubild", 270, 125, 40, 22, 0},
                   {K::kPanel, "Alle Dateien", "Exportieren", 245, 280, 320, 185, 8},
                   {K::kLabel, "", "Alle Dateien", 0, 0, 320, 22, 0},
                   {K::kLabel, "", "Alle Dateien", 0, 20, 320, 22, 0},
                   {K::kLabel, "", "Alle Dateien", 0, 40, 320, 22, 0},
                   {K::kLabel, "", "Alle Dateien", 0, 60, 320, 22, 0},
                   {K::kLabel, "", "Alle Dateien", 0, 80, 320, 22, 0},
                   {K::kLabel, "", "Alle Dateien", 0, 100, 320, 22, 0},
                   {K::kLabel, "", "Alle Dateien", 0, 120, 320, 22, 0},
                   {K::kLabel, "", "Alle Dateien", 0, 140, 320, 22, 0},
                   // The blend figures below the list of files.
                   {K::kPanel, "Überblendung: Fehler bei b = ½", "Exportieren", 245, 470, 320, 85, 8},
                   {K::kButton, "Messen", "Überblendung: Fehler bei b = ½", 0, 0, 80, 22, 0},
                   {K::kLabel, "", "Überblendung: Fehler bei b = ½", 85, 0, 235, 22, 0},
                   {K::kLabel, "", "Überblendung: Fehler bei b = ½", 0, 20, 320, 22, 0},
                   {K::kLabel, "", "Überblendung: Fehler bei b = ½", 0, 40, 320, 22, 0},
                   // The motion vectors' kind, the Bewegung box's last row; the buttons moved down again.
                   {K::kPanel, "", "Bewegung", 0, 60, 230, 22, 0},
                   {K::kLabel, "Art:", "", 0, 0, 40, 22, 0},
                   {K::kButton, "Angepasst", "", 40, 0, 95, 22, 3},
                   {K::kButton, "Schritte", "", 140, 0, 90, 22, 3},
               });
  // The defaults are grid, classic normals, no preview, settings file on, PNG, motion vectors off
  // with y up, 16-bit RGB and the fitted kind.
  const std::pair<gui::Gadget, int> states[] = {
      {Export().ExportStripRadio, 0},   {Export().ExportGridRadio, 1},    {Export().ExportFramesRadio, 0},
      {Export().ExportClassicRadio, 1}, {Export().ExportOpenGlRadio, 0},  {Export().ExportDirectXRadio, 0},
      {Export().ExportNoPreviewRadio, 1}, {Export().ExportWebpRadio, 0}, {Export().ExportGifRadio, 0},
      {Export().ExportDepth16Check, 0}, {Export().ExportSettingsFileCheck, 1},
      {Export().ExportPngRadio, 1},     {Export().ExportExrRadio, 0},     {Export().ExportMotionCheck, 0},
      {Export().ExportMotionUpRadio, 1}, {Export().ExportMotionDownRadio, 0},
      {Export().ExportMotion16Radio, 1}, {Export().ExportMotion8Radio, 0},
      {Export().ExportMotionFitRadio, 1}, {Export().ExportMotionStepsRadio, 0},
  };
  for (const auto& [gadget, checked] : states) {
    // Traces each gadget's label so a failure names the button whose default state is wrong.
    SCOPED_TRACE(tk.State(gadget).Text);
    EXPECT_EQ(tk.ButtonState(gadget), checked);
  }
  // The column field takes values from 0 to 256; the clamping test below relies on this range.
  EXPECT_EQ(Export().ExportColumnsField.MinVal, 0);
  EXPECT_EQ(Export().ExportColumnsField.MaxVal, 256);
}

// "Messen" shows the three figures of vundral-cli --blend-report for the
// texture, with the vectors of the motion choice; reopening clears them.
TEST_F(ExportDialogTest, MeasureShowsTheBlendReportsFigures) {
  // The reference figures come straight from MeasureBlends on the drawn texture, with
  // MotionVectors set and a default ExecutionContext. The dialog's labels must match them to six
  // decimals.
  CreateTexture(24, 16, 4);
  BlurWith(Blur().BlurNoneRadio);
  DrawWith(Draw().DrawTextureRadio);
  ExportSettings e;
  e.MotionVectors = true;
  auto want = MeasureBlends(*program.CurrentTexture, e, ExecutionContext{});
  ASSERT_TRUE(want.Ok());
  Choose(TMenu::cFileExport);
  Click(Export().ExportBlendMeasureButton);
  auto shown = [&](gui::Gadget label) { return tk.State(label).Text; };
  // Formats like the dialog does: six decimals, then the point becomes a comma. For example, 0.125
  // becomes "0.125000" and then "0,125000".
  auto figure = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", v);
    std::string s = text;
    s[s.find('.')] = ',';
    return s;
  };
  EXPECT_EQ(shown(Export().ExportBlendNoneLabel), "ohne: " + figure(want.Value().None));
  EXPECT_EQ(shown(Export().ExportBlendCrossfadeLabel), "überblendet: " + figure(want.Value().Crossfade));
  EXPECT_EQ(shown(Export().ExportBlendMotionLabel), "mit Bewegungsvektoren: " + figure(want.Value().Motion));
  // The figure with motion vectors must beat the one without blending, or the measurement shows
  // nothing useful.
  EXPECT_LT(want.Value().Motion, want.Value().None);
  // Cancelling and reopening must empty the labels, so old figures never stand for a changed
  // texture.
  Click(Export().ExportCancelButton);
  Choose(TMenu::cFileExport);
  EXPECT_EQ(shown(Export().ExportBlendNoneLabel), "");
}

// Export and loading in every phase of the pipeline: export exactly with the
// save items, loading whenever the Datei menu can be opened.
TEST_F(ExportDialogTest, TheNewItemsFollowTheSaveItemsAndTheFileMenuInEveryPhase) {
  // Separates two things. Being enabled follows the save items in every phase, while being
  // choosable also depends on whether the menus can be opened while a dialog is up.
  const gui::Gadget exportItem = program.MenuItemExport;
  const gui::Gadget loadItem = program.MenuItemLoadSettings;
  auto expectPhase = [&](const char* phase, bool exportChoosable, bool loadChoosable) {
    SCOPED_TRACE(phase);
    EXPECT_EQ(tk.IsChoosable(exportItem), exportChoosable);
    EXPECT_EQ(tk.IsChoosable(loadItem), loadChoosable);
    // Enabled together with the save items, whatever the menu's state.
    EXPECT_EQ(Enabled(exportItem), Enabled(program.MenuItemSaveStrip));
    EXPECT_EQ(Enabled(exportItem), Enabled(program.MenuItemSaveFrames));
    EXPECT_TRUE(Enabled(loadItem));
  };
  // With nothing drawn, only loading can be chosen. While any dialog of the pipeline is open,
  // neither item can be.
  expectPhase("start", false, true);
  Choose(TMenu::cSettingsWater);
  expectPhase("water dialog open", false, false);
  Click(Water().WaterCancelButton);
  expectPhase("water dialog cancelled", false, true);
  // CreateTexture leaves the blur dialog open, which is the next phase checked.
  CreateTexture(8, 8, 2);
  expectPhase("blur dialog open", false, false);
  Click(Blur().BlurCancelButton);
  expectPhase("blur dialog cancelled: nothing drawn yet", false, true);
  Choose(TMenu::cSettingsBlur);
  Click(Blur().BlurNextButton);
  expectPhase("draw dialog open", false, false);
  Click(Draw().DrawCancelButton);
  expectPhase("draw dialog cancelled", false, true);
  Choose(TMenu::cSettingsDraw);
  Click(Draw().DrawFinishButton);
  // Only a finished drawing makes export choosable.
  expectPhase("drawn", true, true);
  Choose(TMenu::cFileExport);
  EXPECT_TRUE(Shown(Export().ExportWindow));
  expectPhase("export dialog open", false, false);
  Click(Export().ExportCancelButton);
  EXPECT_FALSE(Shown(Export().ExportWindow));
  expectPhase("export dialog cancelled", true, true);
  Choose(TMenu::cSettingsDraw);
  expectPhase("drawn, draw dialog open again", false, false);
  Click(Draw().DrawCancelButton);
  Choose(TMenu::cSettingsWater);
  Click(Water().WaterNextButton);
  // Going on from the water dialog replaces the texture, so export is not choosable again even
  // though the earlier one had been drawn.
  expectPhase("a new texture, not drawn", false, false);
  Click(Blur().BlurCancelButton);
  expectPhase("a new texture, not drawn, dialogs left", false, true);
}

// Checks, for each draw mode, which export choices can be reached. Normal conventions appear only
// after a normal map. 16 bits and OpenEXR appear only after a heightmap. Motion vectors, the
// settings file and the WebP preview are always offered.
TEST_F(ExportDialogTest, OffersConventionsOnlyAfterANormalMapAndSixteenBitsOnlyAfterAHeightmap) {
  struct Case {
    gui::Gadget TSettingsDraw::*Radio;
    bool Normals, Depth16;
  };
  // OpenEXR goes where 16 bits go: after a heightmap (or caustics).
  const Case cases[] = {
      {&TSettingsDraw::DrawHeightmapRadio, false, true},
      {&TSettingsDraw::DrawNormalMapRadio, true, false},
      {&TSettingsDraw::DrawTextureRadio, false, false},
  };
  // Each round starts again from the water dialog, so a choice reached in one mode cannot carry
  // into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(tk.State(Draw().*c.Radio).Text);
    Choose(TMenu::cSettingsWater);
    FillWaterAndGoOn(8, 8, 2);
    BlurWith(Blur().BlurNoneRadio);
    DrawWith(Draw().*c.Radio);
    Choose(TMenu::cFileExport);
    EXPECT_EQ(Reachable(Export().ExportOpenGlRadio), c.Normals);
    EXPECT_EQ(Reachable(Export().ExportDirectXRadio), c.Normals);
    EXPECT_EQ(Reachable(Export().ExportDepth16Check), c.Depth16);
    EXPECT_EQ(Reachable(Export().ExportExrRadio), c.Depth16);
    EXPECT_TRUE(Reachable(Export().ExportMotionCheck));
    EXPECT_TRUE(Reachable(Export().ExportSettingsFileCheck));
    EXPECT_TRUE(Reachable(Export().ExportWebpRadio));
    // Cancelling closes the dialog so the next round can open the water settings.
    Click(Export().ExportCancelButton);
  }
}

// The motion vectors' y sense and depth are offered once they are checked,
// the depth for PNG only (OpenEXR holds floats, as it does for the
// heights), and the choices reach the export's settings.
TEST_F(ExportDialogTest, MotionChoicesFollowTheirCheckBoxAndTheFormat) {
  // A heightmap is used because it is the mode that offers OpenEXR, which the end of this test
  // needs.
  MakeTextureDrawnWith(&TSettingsDraw::DrawHeightmapRadio);
  Choose(TMenu::cFileExport);
  EXPECT_FALSE(Reachable(Export().ExportMotionDownRadio));
  EXPECT_FALSE(Reachable(Export().ExportMotion8Radio));
  EXPECT_FALSE(Export().Wanted().Export.MotionVectors);
  // Checking motion vectors makes their y sense and depth reachable. The chosen values then show
  // up in Wanted().Export.
  Click(Export().ExportMotionCheck);
  EXPECT_TRUE(Reachable(Export().ExportMotionDownRadio));
  EXPECT_TRUE(Reachable(Export().ExportMotion8Radio));
  Click(Export().ExportMotionDownRadio);
  Click(Export().ExportMotion8Radio);
  ExportSettings e = Export().Wanted().Export;
  EXPECT_TRUE(e.MotionVectors);
  EXPECT_EQ(e.MotionYAxis, MotionY::kDown);
  EXPECT_EQ(e.MotionDepth, 8);
  EXPECT_EQ(e.Format, PictureFormat::kPng);
  Click(Export().ExportDepth16Check);
  // After 16 bits and then OpenEXR are chosen, the 8-bit motion radio and the 16-bit check can no
  // longer be reached. Wanted() reports MotionDepth 16 and Depth 8 even though 8-bit motion and 16
  // bits were clicked, and this combination gives no conflict.
  Click(Export().ExportExrRadio);
  EXPECT_FALSE(Reachable(Export().ExportMotion8Radio));
  EXPECT_FALSE(Reachable(Export().ExportDepth16Check));
  e = Export().Wanted().Export;
  EXPECT_EQ(e.Format, PictureFormat::kExr);
  EXPECT_EQ(e.MotionDepth, 16);
  EXPECT_EQ(e.Depth, 8);
  EXPECT_FALSE(settings::FindConflict(Export().Wanted()).has_value());
  // Unchecking hides the motion choices again and turns the vectors off in the settings.
  Click(Export().ExportMotionCheck);
  EXPECT_FALSE(Reachable(Export().ExportMotionDownRadio));
  EXPECT_FALSE(Export().Wanted().Export.MotionVectors);
}

// The column field takes only values within 0 to 256. Leaving the field and pumping events applies
// the clamp, and the field is reachable only while the grid is chosen.
TEST_F(ExportDialogTest, ColumnsAreClampedAndOnlyOfferedForTheGrid) {
  MakeDrawnTexture();
  Choose(TMenu::cFileExport);
  const gui::Gadget columns = Export().ExportColumnsField.Gadget;
  EXPECT_TRUE(Reachable(columns));
  // Pairs of typed text and shown value: 300 is above the maximum and becomes 256, −4 becomes 0,
  // 12 stays, and text that is not a number becomes 0.
  const std::pair<const char*, const char*> typed[] = {{"300", "256"}, {"-4", "0"}, {"12", "12"}, {"x", "0"}};
  for (const auto& [text, shown] : typed) {
    Type(columns, text);
    // The clamp is applied once focus leaves the field and the events are pumped, not while
    // typing.
    tk.LeaveField();
    Pump();
    EXPECT_EQ(tk.GetText(columns), shown) << text;
  }
  Click(Export().ExportStripRadio);
  EXPECT_FALSE(Reachable(columns));
  Click(Export().ExportFramesRadio);
  EXPECT_FALSE(Reachable(columns));
  Click(Export().ExportGridRadio);
  EXPECT_TRUE(Reachable(columns));
}

// Cancel hides the dialog but keeps its choices, so reopening shows them as they were. The
// settings file check was on by default and is now off.
TEST_F(ExportDialogTest, KeepsItsChoicesWhileTheProgramRuns) {
  MakeDrawnTexture();
  Choose(TMenu::cFileExport);
  Click(Export().ExportFramesRadio);
  Click(Export().ExportGifRadio);
  Click(Export().ExportDepth16Check);
  Click(Export().ExportSettingsFileCheck);
  Click(Export().ExportCancelButton);
  Choose(TMenu::cFileExport);
  EXPECT_TRUE(Checked(Export().ExportFramesRadio));
  EXPECT_FALSE(Checked(Export().ExportGridRadio));
  EXPECT_TRUE(Checked(Export().ExportGifRadio));
  EXPECT_TRUE(Checked(Export().ExportDepth16Check));
  EXPECT_FALSE(Checked(Export().ExportSettingsFileCheck));
}

// Copies ByteSize bytes starting at Data, so two frames can be compared byte for byte.
std::vector<std::uint8_t> Bytes(const TPixmap& pixmap) {
  return std::vector<std::uint8_t>(pixmap.Data(), pixmap.Data() + pixmap.ByteSize());
}

// A normal map exported as frames with the OpenGL convention and a WebP preview. The test checks
// the file request, the files written, that the dialog and menus are back, and the settings file
// read back.
TEST_F(ExportDialogTest, ExportWritesTheFilesOfTheChoicesAndLeavesThePreviewAsItIs) {
  TempDir dir;
  // The state the waves are drawn from, away from the start.
  program.Doc.RandomSet(777);
  MakeTextureDrawnWith(&TSettingsDraw::DrawNormalMapRadio);
  // Frame 1 is copied before the export so the test can show that converting to the OpenGL
  // convention did not touch the picture on screen.
  const std::vector<std::uint8_t> shownBefore = Bytes(program.CurrentTexture->Image->Frame(1));
  Choose(TMenu::cFileExport);
  Click(Export().ExportOpenGlRadio);
  Click(Export().ExportFramesRadio);
  Click(Export().ExportWebpRadio);
  // The answer must be scripted before the click, because Export asks for the file name while
  // handling the click.
  tk.ScriptFileAnswer(dir / "sea.png");
  Click(Export().ExportButton);

  ASSERT_EQ(tk.FileRequests().size(), 1u);
  const gui::FileRequest& asked = tk.FileRequests().back();
  EXPECT_EQ(asked.Title, "Exportieren");
  EXPECT_EQ(asked.Extensions, "png");
  EXPECT_TRUE(asked.Save);
  EXPECT_TRUE(tk.Messages().empty());
  EXPECT_FALSE(Shown(Export().ExportWindow));
  EXPECT_TRUE(tk.IsChoosable(program.MenuItemExport)) << "the menus are back";
  // Three frame files because the texture has 3 frames, as read back below. The json comes from
  // the settings file check, which is on by default, and the webp from the chosen preview. Motion
  // vectors are off, so there are no motion files.
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"sea.json", "sea.webp", "sea_0.png", "sea_1.png", "sea_2.png"}));
  // The last progress value of -1.0 is checked after the export returns.
  EXPECT_EQ(tk.State(program.MainWindow).ProgressHistory.back(), -1.0) << "the progress bar is gone";

  // The preview keeps the classic normal map; the files have the convention.
  EXPECT_EQ(Bytes(program.CurrentTexture->Image->Frame(1)), shownBefore);
  // The settings file is read back to check what it records about the export that was written.
  TextureSettings written;
  ASSERT_TRUE(settings::ReadSettingsFile(dir / "sea.json", written));
  EXPECT_EQ(written.Seed, 777) << "the random state before the texture was created";
  EXPECT_EQ(written.Pipeline.Draw.Mode, DrawMode::kNormalMap);
  EXPECT_EQ(written.Pipeline.Draw.Normals, NormalConvention::kOpenGl);
  EXPECT_EQ(written.Export.Layout, ExportLayout::kFrames);
  EXPECT_EQ(written.Pipeline.Water.Frames, 3);
  EXPECT_EQ(written.Pipeline.Water.Waves, 8);
}

// The settings file must describe the picture on screen. A blur chosen afterwards counts only once
// the texture is drawn again with it.
TEST_F(ExportDialogTest, TheSettingsFileDescribesTheDrawingShownNotAFilterAppliedAfterIt) {
  TempDir dir;
  MakeDrawnTexture();  // unfiltered
  // Filtered again, but the drawing is left: the picture shown is unfiltered.
  Choose(TMenu::cSettingsBlur);
  Click(Blur().BlurGaussRadio);
  Click(Blur().BlurNextButton);
  Click(Draw().DrawCancelButton);
  Choose(TMenu::cFileExport);
  tk.ScriptFileAnswer(dir / "a.png");
  Click(Export().ExportButton);
  TextureSettings written;
  ASSERT_TRUE(settings::ReadSettingsFile(dir / "a.json", written));
  EXPECT_EQ(written.Pipeline.Blur, BlurKind::kNone);

  // Drawn after the filter, the file has it.
  Choose(TMenu::cSettingsDraw);
  // Finishing the draw applies the Gauss blur, so the next file records it with its radius of 4.
  Click(Draw().DrawFinishButton);
  Choose(TMenu::cFileExport);
  tk.ScriptFileAnswer(dir / "b.png");
  Click(Export().ExportButton);
  ASSERT_TRUE(settings::ReadSettingsFile(dir / "b.json", written));
  EXPECT_EQ(written.Pipeline.Blur, BlurKind::kGauss);
  EXPECT_EQ(written.Pipeline.Radius, 4);
}

// The first export finds nothing to replace and asks nothing. The second asks one question that
// lists only existing files. "Nein" writes nothing and keeps the dialog open, and "Ja" writes the
// whole set again.
TEST_F(ExportDialogTest, AsksOnceAboutTheFilesItWouldReplace) {
  TempDir dir;
  MakeDrawnTexture();
  Choose(TMenu::cFileExport);
  Click(Export().ExportFramesRadio);
  tk.ScriptFileAnswer(dir / "sea.png");
  Click(Export().ExportButton);
  EXPECT_TRUE(tk.Questions().empty()) << "nothing there yet";
  const std::vector<std::string> written = dir.Files();
  ASSERT_EQ(written, (std::vector<std::string>{"sea.json", "sea_0.png", "sea_1.png"}));

  // "Nein": nothing is written, the dialog stays open.
  std::filesystem::remove(dir / "sea_1.png");
  Choose(TMenu::cFileExport);
  tk.ScriptFileAnswer(dir / "sea.png");
  // The "Nein" answer is scripted before the click that asks the question.
  tk.ScriptQuestionAnswer(false);
  Click(Export().ExportButton);
  ASSERT_EQ(tk.Questions().size(), 1u);
  const std::string& question = tk.Questions()[0].Text;
  EXPECT_NE(question.find("sea_0.png"), std::string::npos) << question;
  EXPECT_NE(question.find("sea.json"), std::string::npos) << question;
  EXPECT_EQ(question.find("sea_1.png"), std::string::npos) << "only what exists: " << question;
  // sea.png itself is never written in the frames layout, so it must not be listed.
  EXPECT_EQ(question.find("sea.png"), std::string::npos) << "never the name typed: " << question;
  EXPECT_TRUE(Shown(Export().ExportWindow));
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"sea.json", "sea_0.png"}));

  // "Ja": written.
  tk.ScriptFileAnswer(dir / "sea.png");
  tk.ScriptQuestionAnswer(true);
  Click(Export().ExportButton);
  // The second question is the one answered "Ja". Afterwards the folder again holds exactly the
  // files of the first export.
  EXPECT_EQ(tk.Questions().size(), 2u);
  EXPECT_FALSE(Shown(Export().ExportWindow));
  EXPECT_EQ(dir.Files(), written);
}

// Frames of an earlier, larger export of the same name (and its motion
// frames) go with the new set: the one question names them too, and after
// "Ja" the folder holds exactly the new set.
TEST_F(ExportDialogTest, OldFramesTheNewSetNoLongerHasAreAskedAboutAndRemoved) {
  // Leftover frames with higher numbers, and motion frames under the same name, count as part of
  // the set. They are named in the one question and removed after "Ja".
  TempDir dir;
  MakeDrawnTexture();
  Choose(TMenu::cFileExport);
  Click(Export().ExportFramesRadio);
  tk.ScriptFileAnswer(dir / "sea.png");
  Click(Export().ExportButton);
  const std::vector<std::string> written = dir.Files();
  ASSERT_EQ(written, (std::vector<std::string>{"sea.json", "sea_0.png", "sea_1.png"}));
  for (const char* old : {"sea_2.png", "sea_10.png", "sea_motion_0.png"}) std::ofstream(dir / old) << "old";
  // seaside_3.png only starts with the same letters as "sea", so it must be neither listed nor
  // removed.
  std::ofstream(dir / "seaside_3.png") << "another name";

  Choose(TMenu::cFileExport);
  tk.ScriptFileAnswer(dir / "sea.png");
  tk.ScriptQuestionAnswer(true);
  Click(Export().ExportButton);
  ASSERT_EQ(tk.Questions().size(), 1u);
  const std::string& question = tk.Questions()[0].Text;
  for (const char* old : {"sea_2.png", "sea_10.png", "sea_motion_0.png"})
    EXPECT_NE(question.find(old), std::string::npos) << question;
  EXPECT_EQ(question.find("seaside_3.png"), std::string::npos) << question;
  // The folder ends with the new set plus the file of another name.
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"sea.json", "sea_0.png", "sea_1.png", "seaside_3.png"}));
}

// An empty file answer counts as cancelling the request: no files, no message, and the dialog
// stays open.
TEST_F(ExportDialogTest, ACancelledRequesterWritesNothingAndKeepsTheDialogOpen) {
  TempDir dir;
  MakeDrawnTexture();
  Choose(TMenu::cFileExport);
  tk.ScriptFileAnswer("");
  Click(Export().ExportButton);
  EXPECT_TRUE(Shown(Export().ExportWindow));
  EXPECT_TRUE(dir.Files().empty());
  EXPECT_TRUE(tk.Messages().empty());
}

// A path under folders that do not exist makes the writing fail. The German message quotes the
// typed path, the texture is kept, and export stays choosable.
TEST_F(ExportDialogTest, AFailedExportIsReportedInGerman) {
  TempDir dir;
  MakeDrawnTexture();
  Choose(TMenu::cFileExport);
  const std::string path = dir / "missing/folder/sea.png";
  tk.ScriptFileAnswer(path);
  Click(Export().ExportButton);
  ASSERT_EQ(tk.Messages().size(), 1u);
  EXPECT_EQ(tk.Messages()[0].Title, "Fehler beim Exportieren");
  // Only the start of the message is fixed; the reason that follows comes from the failed write.
  EXPECT_NE(tk.Messages()[0].Text.find("Die Dateien zu \"" + path + "\" konnten nicht gespeichert werden: "),
            std::string::npos)
      << tk.Messages()[0].Text;
  EXPECT_TRUE(program.CurrentTexture->Image != nullptr);
  EXPECT_TRUE(tk.IsChoosable(program.MenuItemExport)) << "the export can be tried again";
}

}  // namespace
}  // namespace vundral::ui
