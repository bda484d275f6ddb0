// The export dialog's second column on the scripted toolkit: the list of
// every file an export writes, kept up to date while values are typed; the
// power-of-two grid; the grid that holds too few cells; and Strip Speichern's
// question before a strip wider than 16384 px.
#include <gtest/gtest.h>

#include <string>
#include <vector>


#include "io/image_io.h"
#include "tests/ui/ui_fixture.h"
#include "ui/settings_export.h"

namespace vundral::ui {
namespace {

class ExportListTest : public UiTest {
 protected:
  TSettingsExport& Export() { return *program.ExportDialog; }
  std::vector<std::string> List() {
    std::vector<std::string> lines;
    for (gui::Gadget label : Export().ExportListLabels)
      if (!tk.GetText(label).empty()) lines.push_back(tk.GetText(label));
    return lines;
  }
};

// Every file with its size: the pictures, the motion vectors, the preview
// and the settings file, counted together; each typed digit changes the
// list at once, before the field is left.
TEST_F(ExportListTest, ListsEveryFileWithItsSizeAndFollowsEveryTypedValue) {
  CreateTexture(64, 32, 16, 1);
  BlurWith(Blur().BlurNoneRadio);
  DrawWith(Draw().DrawNormalMapRadio);
  Choose(TMenu::cFileExport);
  TSettingsExport& d = Export();
  // The untouched choices: the automatic grid and the settings file.
  EXPECT_EQ(List(), (std::vector<std::string>{"Name.png: 256 × 128 px", "Name.json: alle Einstellungen",
                                              "Zusammen 2 Dateien"}));
  Click(d.ExportFramesRadio);
  Click(d.ExportMotionCheck);
  Click(d.ExportGifRadio);
  EXPECT_EQ(List(), (std::vector<std::string>{"Name_00.png … Name_15.png: 16 Dateien, je 64 × 32 px",
                                              "Name_motion_00.png … Name_motion_15.png: 16 Dateien, je 64 × 32 px",
                                              "Name.gif: 64 × 32 px, 16 Frames, 10 Bilder/s",
                                              "Name.json: alle Einstellungen", "Zusammen 34 Dateien"}));
  EXPECT_TRUE(tk.State(d.ExportGutterField.Gadget).Enabled == false) << "single frames have no gutter";
  Click(d.ExportGridRadio);
  Type(d.ExportGutterField.Gadget, "4");
  Type(d.ExportTilesField.Gadget, "3");
  Type(d.ExportFpsField.Gadget, "25");
  // Not left yet: the list already follows.
  EXPECT_EQ(List(), (std::vector<std::string>{"Name.png: 288 × 160 px", "Name_motion.png: 288 × 160 px",
                                              "Name.gif: 192 × 96 px, 16 Frames, 25 Bilder/s",
                                              "Name.json: alle Einstellungen", "Zusammen 4 Dateien"}));
  Type(d.ExportColumnsField.Gadget, "2");
  Type(d.ExportRowsField.Gadget, "8");
  EXPECT_EQ(List().front(), "Name.png: 144 × 320 px");
  EXPECT_EQ(tk.GetText(d.ExportSizeLabel), "144 × 320 px") << "the Ergebnis box counts the gutter too";
  Click(d.ExportSettingsFileCheck);
  Click(d.ExportNoPreviewRadio);
  Click(d.ExportMotionCheck);
  EXPECT_EQ(List(), (std::vector<std::string>{"Name.png: 144 × 320 px", "Zusammen 1 Datei"}));
  // Past 16384 px on either side, pictures or preview: the warning.
  Type(d.ExportColumnsField.Gadget, "16");
  Type(d.ExportRowsField.Gadget, "1");
  Type(d.ExportGutterField.Gadget, "256");
  EXPECT_EQ(List(), (std::vector<std::string>{"Name.png: 9216 × 544 px", "Zusammen 1 Datei"}));
  Type(d.ExportGutterField.Gadget, "0");
  Click(d.ExportStripRadio);
  Type(d.ExportGutterField.Gadget, "200");
  EXPECT_EQ(List(), (std::vector<std::string>{"Name.png: 7424 × 432 px", "Zusammen 1 Datei"}));
  Type(d.ExportGutterField.Gadget, "256");
  EXPECT_EQ(List(), (std::vector<std::string>{"Name.png: 9216 × 544 px", "Zusammen 1 Datei"}));
  Click(d.ExportCancelButton);
  CreateTexture(2048, 8, 9, 1);
  BlurWith(Blur().BlurNoneRadio);
  DrawWith(Draw().DrawHeightmapRadio);
  Choose(TMenu::cFileExport);
  EXPECT_EQ(List(), (std::vector<std::string>{"Name.png: 23040 × 520 px", "Zusammen 1 Datei",
                                              "Über 16384 px: viele Engines lehnen das ab"}));
}

// The power-of-two grid gives the listed shapes and greys out the columns
// and rows; a grid of fewer cells than frames is named and cannot be
// exported.
TEST_F(ExportListTest, PowerOfTwoShapesAndAGridOfTooFewCells) {
  TSettingsExport& d = Export();
  const struct {
    int frames;
    int columns, rows;
  } cases[] = {{32, 8, 4}, {16, 4, 4}, {8, 4, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames");
    CreateTexture(8, 8, c.frames, 1);
    BlurWith(Blur().BlurNoneRadio);
    DrawWith(Draw().DrawHeightmapRadio);
    Choose(TMenu::cFileExport);
    Click(d.ExportGridRadio);
    if (!tk.State(d.ExportPowerOfTwoCheck).Checked) Click(d.ExportPowerOfTwoCheck);
    const ExportSettings e = d.Wanted().Export;
    EXPECT_EQ(std::make_pair(e.Columns, e.Rows), std::make_pair(c.columns, c.rows));
    EXPECT_FALSE(tk.State(d.ExportColumnsField.Gadget).Enabled);
    EXPECT_FALSE(tk.State(d.ExportRowsField.Gadget).Enabled);
    EXPECT_EQ(tk.GetText(d.ExportRowsAutoLabel), std::to_string(c.columns) + " × " + std::to_string(c.rows) + " Zellen");
    EXPECT_EQ(List().front(),
              "Name.png: " + std::to_string(8 * c.columns) + " × " + std::to_string(8 * c.rows) + " px");
    Click(d.ExportCancelButton);
  }
  Choose(TMenu::cFileExport);
  Click(d.ExportPowerOfTwoCheck);
  Type(d.ExportColumnsField.Gadget, "2");
  Type(d.ExportRowsField.Gadget, "2");
  EXPECT_EQ(List().back(), "2 × 2 Zellen sind weniger als 8 Frames");
  EXPECT_FALSE(tk.State(d.ExportButton).Enabled);
  Type(d.ExportRowsField.Gadget, "4");
  EXPECT_TRUE(tk.State(d.ExportButton).Enabled);
}

// The lit look is offered after a normal map only, and its light and colour
// only when it is chosen; the colour comes from the requester.
TEST_F(ExportListTest, TheLitPreviewFollowsTheNormalMapAndItsColourFromTheRequester) {
  TSettingsExport& d = Export();
  CreateTexture(8, 8, 2, 1);
  BlurWith(Blur().BlurNoneRadio);
  DrawWith(Draw().DrawHeightmapRadio);
  Choose(TMenu::cFileExport);
  Click(d.ExportWebpRadio);
  EXPECT_FALSE(tk.IsReachable(d.ExportLitRadio));
  EXPECT_EQ(d.Wanted().Export.PreviewShows, PreviewView::kOutput);
  Click(d.ExportCancelButton);
  Choose(TMenu::cSettingsDraw);
  DrawWith(Draw().DrawNormalMapRadio);
  Choose(TMenu::cFileExport);
  EXPECT_TRUE(tk.IsReachable(d.ExportLitRadio));
  EXPECT_FALSE(tk.IsReachable(d.ExportLitXField.Gadget));
  Click(d.ExportLitRadio);
  EXPECT_TRUE(tk.IsReachable(d.ExportLitXField.Gadget));
  Type(d.ExportLitXField.Gadget, "-0.25");
  Type(d.ExportLitYField.Gadget, "5");
  tk.ScriptColorAnswer(gui::Rgb{10, 20, 30});
  tk.ReleaseMouse(d.ExportLitColorSwatch);
  Pump();
  const ExportSettings e = d.Wanted().Export;
  EXPECT_EQ(e.PreviewShows, PreviewView::kLit);
  EXPECT_EQ(e.LitX, -0.25);
  EXPECT_EQ(e.LitY, 1.0) << "clamped as the field clamps";
  EXPECT_EQ(e.LitColor, 0xFF0A141Eu);
  EXPECT_EQ(tk.State(d.ExportLitColorSwatch).Color, std::optional<gui::Rgb>(gui::Rgb{10, 20, 30}));
}

// Strip Speichern asks before a strip wider than 16384 px: "Nein" writes
// nothing, "Ja" saves as before; narrower strips are saved without a word.
TEST_F(ExportListTest, StripSpeichernAsksBeforeAStripWiderThan16384) {
  TempDir dir;
  CreateTexture(2048, 2, 9, 1);
  BlurWith(Blur().BlurNoneRadio);
  DrawWith(Draw().DrawHeightmapRadio);
  tk.ScriptFileAnswer(dir / "wide.png");
  tk.ScriptQuestionAnswer(false);
  Choose(TMenu::cFileSaveStrip);
  ASSERT_EQ(tk.Questions().size(), 1u);
  EXPECT_EQ(tk.Questions()[0].Text,
            "Der Strip wird 18432 px breit. Über 16384 px: viele Engines lehnen das ab. Trotzdem speichern?");
  EXPECT_TRUE(dir.Files().empty());
  tk.ScriptFileAnswer(dir / "wide.png");
  tk.ScriptQuestionAnswer(true);
  Choose(TMenu::cFileSaveStrip);
  Pump();
  EXPECT_EQ(tk.Questions().size(), 2u);
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"wide.png"});
  auto strip = LoadImage(dir / "wide.png");
  ASSERT_TRUE(strip.Ok());
  EXPECT_EQ(strip.Value()->Width(), 18432);

  CreateTexture(2048, 2, 8, 1);
  BlurWith(Blur().BlurNoneRadio);
  DrawWith(Draw().DrawHeightmapRadio);
  tk.ScriptFileAnswer(dir / "edge.png");
  Choose(TMenu::cFileSaveStrip);
  Pump();
  EXPECT_EQ(tk.Questions().size(), 2u) << "16384 px is no question";
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"edge.png", "wide.png"}));
}

}  // namespace
}  // namespace vundral::ui
