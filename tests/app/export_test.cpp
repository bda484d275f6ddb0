// The export dialog and settings files on real widgets, checked against the
// command-line tool: the default export is its grid sheet, a settings file
// the program writes makes the tool remake its pictures byte for byte, and a
// file the tool writes, loaded and taken through the dialogs with Enter,
// makes the tool's strip.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app_fixture.h"
#include "engine/random_source.h"
#include "export/export_run.h"
#include "export/settings_file.h"
#include "ui/settings_export.h"

namespace vundral::app {
namespace {

// Adds helpers that drive the export dialog and the settings-file items the way a user does: menu
// choices, mouse clicks, Enter and Escape. The scripted file requester supplies the file names.
class ExportTest : public AppTest {
 protected:
  ui::TSettingsExport& Export() { return *program.ExportDialog; }
  QWidget* ExportWindow() { return Widget(Export().ExportWindow); }
  // Button fails the test when this window has no button with the text, so a renamed button shows
  // up as a failure naming the text.
  QAbstractButton* ExportButton(const QString& text) { return Button(ExportWindow(), text); }

  // Wasser > Weiter > (the filter) Weiter > (the mode) Fertig, by mouse.
  void MakeTexture(const QString& filter, const QString& mode) {
    // An ASSERT inside OpenDrawDialog returns only from that helper. The wrapper makes such a
    // failure return from MakeTexture too, before it clicks in a draw dialog that never opened.
    ASSERT_NO_FATAL_FAILURE(OpenDrawDialog(filter));
    Click(Button(Widget(Draw().DrawWindow), mode));
    Click(Button(Widget(Draw().DrawWindow), "Fertig"));
    // "Fertig" must close the draw dialog; the following ActivateMainWindow and menu choices rely
    // on it being gone.
    ASSERT_FALSE(Widget(Draw().DrawWindow)->isVisible());
    // Offscreen, nothing hands the focus back when a dialog goes. The next Choose or WaitActive
    // needs the main window to be the active one.
    ActivateMainWindow();
  }
  // Datei > Exportieren..., the choices clicked, Exportieren with name.
  void ExportAs(const std::string& name, const std::vector<QString>& choices = {}) {
    Choose("&Datei", "E&xportieren...");
    ASSERT_TRUE(WaitActive(Export().ExportWindow));
    for (const QString& choice : choices) Click(ExportButton(choice));
    // The scripted requester answers with fileAnswer, so it is set before the click that asks for
    // the name.
    fileAnswer = Path(name);
    Click(ExportButton("Exportieren"));
    ASSERT_FALSE(ExportWindow()->isVisible());
    // The last request must exist and carry the export's title; this shows the file name really
    // came from this dialog.
    ASSERT_FALSE(fileRequests.empty());
    EXPECT_EQ(fileRequests.back().Title, "Exportieren");
    ActivateMainWindow();
  }
  // Datei > Einstellungen laden... answered with the file.
  void LoadSettings(const std::string& path) {
    // Choose runs the loop until the item is handled, and the requester is asked during that run,
    // so the answer is set first.
    fileAnswer = path;
    Choose("&Datei", "Einstellungen &laden...");
    ASSERT_FALSE(fileRequests.empty());
    EXPECT_EQ(fileRequests.back().Title, "Einstellungen laden");
    // The load request filters on the json extension alone.
    EXPECT_EQ(fileRequests.back().Extensions, "json");
  }
  // Enter in the window once it is active.
  void Enter(gui::Gadget window) {
    // The key goes to the window's focused widget, so the window is waited for until it is active;
    // Settle then runs the handling of the key and of whatever dialog opens next.
    ASSERT_TRUE(WaitActive(window));
    QTest::keyClick(Widget(window), Qt::Key_Return);
    Settle();
  }
  // Reads the text the field shows now, not a value the program has parsed.
  QString FieldText(gui::Gadget field) { return qobject_cast<QLineEdit*>(Widget(field))->text(); }
};

TEST_F(ExportTest, TheDefaultExportOfTheDefaultTextureIsTheGridSheetOfTheCommandLineTool) {
  QAction* exportItem = MenuAction("&Datei", "E&xportieren...");
  QAction* loadItem = MenuAction("&Datei", "Einstellungen &laden...");
  ASSERT_NE(exportItem, nullptr);
  ASSERT_NE(loadItem, nullptr);
  // Until a texture has been made, exporting is disabled while loading settings is allowed.
  EXPECT_FALSE(exportItem->isEnabled()) << "nothing drawn yet";
  EXPECT_TRUE(loadItem->isEnabled());
  // Between "Strip Speichern..." and the separator.
  const QList<QAction*> items = MenuAction("&Datei")->menu()->actions();
  ASSERT_GE(items.size(), 5);
  EXPECT_EQ(items[1]->text(), "&Strip Speichern...");
  EXPECT_EQ(items[2], exportItem);
  EXPECT_EQ(items[3], loadItem);
  EXPECT_TRUE(items[4]->isSeparator());

  // The default texture: every dialog left as it opens, with Enter.
  Choose("&Textur", "&Wasser");
  // Enter takes each dialog's default button with its fields as they opened. Each call waits for
  // its own window, which keeps the three dialogs in order.
  Enter(Water().WaterWindow);
  Enter(Blur().BlurWindow);
  Enter(Draw().DrawWindow);
  ActivateMainWindow();
  EXPECT_TRUE(exportItem->isEnabled());
  // The preview's image and the generation of every frame are noted before exporting. The checks
  // after it show that the export computes its own frames and writes none of the preview's.
  const TImage* shown = program.CurrentTexture->Image.get();
  std::vector<std::uint64_t> generations;
  for (int i = 0; i < shown->Frames(); ++i) generations.push_back(shown->FrameGeneration(i));
  ExportAs("sea.png");
  EXPECT_EQ(program.CurrentTexture->Image.get(), shown) << "the preview on screen is not changed";
  for (int i = 0; i < shown->Frames(); ++i)
    EXPECT_EQ(shown->FrameGeneration(i), generations[std::size_t(i)]) << "frame " << i << " was not written";
  // By default an export writes the settings file next to the picture, but no WebP or GIF preview.
  EXPECT_TRUE(std::filesystem::exists(Path("sea.json"))) << "the settings file is on by default";
  EXPECT_FALSE(std::filesystem::exists(Path("sea.webp")));
  EXPECT_FALSE(std::filesystem::exists(Path("sea.gif")));

  // The first lost focus on the road (the water dialog's field, as the
  // dialog goes) reads every field back from its text: the light position
  // is then the 0.2 its fields show, not the single-precision 0.2 they start
  // with, as in the pipeline tests.
  EXPECT_EQ(program.CurrentTexture->LightX, 0.2);
  // The paths are single-quoted inside the one argument string, so a folder name with spaces stays
  // one argument.
  ASSERT_EQ(RunCli("--layout grid --light-x 0.2 --light-y 0.2 -o '" + Path("cli.png") + "'"), 0);
  EXPECT_TRUE(SameBytes(Path("sea.png"), Path("cli.png")));
  // The sheet is three 128-pixel frames wide and three high. Comparing the decoded pixels as well
  // shows whether a byte mismatch lies in the pictures or only in their encoding.
  ExpectSamePicture(Path("sea.png"), Path("cli.png"), 3 * 128, 3 * 128);
}

// Several textures in one run, each exported in another form; the settings
// file of each, given to the command-line tool, remakes every picture.
TEST_F(ExportTest, TheSettingsFileOfAnExportMakesTheCommandLineToolRemakeItsPicturesByteForByte) {
  // One texture per case: the blur filter and draw mode clicked in the dialogs, then the export
  // choices clicked in order.
  struct Case {
    const char* Name;
    QString Filter, Mode;
    std::vector<QString> Choices;
  };
  const Case cases[] = {
      {"opengl", "Durchschnitt", "Normalmap", {"OpenGL"}},
      {"directx_strip", "Kein Weichzeichner", "Normalmap", {"DirectX", "Strip"}},
      {"depth16_frames", "Gaussisch", "Heightmap", {"16 Bit", "Einzelbilder"}},
      {"texture_frames", "Kein Weichzeichner", "Textur", {"Einzelbilder"}},
      {"motion_grid", "Gaussisch", "Textur", {"Bewegungsvektoren"}},
      {"motion8_down_frames", "Durchschnitt", "Normalmap", {"Bewegungsvektoren", "Y unten", "8 Bit RGBA", "Einzelbilder"}},
      {"exr_motion_strip", "Gaussisch", "Heightmap", {"OpenEXR", "Bewegungsvektoren", "Strip"}},
  };
  // It starts empty, and every read seed is asserted to hold a value, so the first case always
  // passes the inequality; each later case must differ from the one before.
  std::optional<std::int32_t> previousSeed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeTexture(c.Filter, c.Mode);
    // The "gui_" and "cli_" prefixes keep the program's files and the tool's files apart in the
    // same test folder.
    const std::string stem = std::string("gui_") + c.Name;
    ExportAs(stem + ".png", c.Choices);
    // The same choices stay for the next export; reset the two toggles.
    TextureSettings written;
    // The export wrote stem.json beside stem.png; reading it back gives the choices the tool is
    // given.
    ASSERT_TRUE(settings::ReadSettingsFile(Path(stem + ".json"), written));
    ASSERT_TRUE(written.Seed.has_value());
    EXPECT_NE(written.Seed, previousSeed) << "every texture has its own starting state";
    previousSeed = written.Seed;

    const std::string cliStem = std::string("cli_") + c.Name;
    // Only the tool's output name carries the format's extension; ExportFiles below derives the
    // real file names of both sides from their stems.
    const std::string extension = written.Export.Format == PictureFormat::kExr ? ".exr" : ".png";
    ASSERT_EQ(RunCli("--from '" + Path(stem + ".json") + "' -o '" + Path(cliStem + extension) + "'"), 0);
    TextureSettings pictures = written;
    // With the settings file switched off in this copy, ExportFiles lists only pictures, so the
    // two json files are never compared.
    pictures.Export.WriteSettingsFile = false;
    const std::vector<std::string> gui = settings::ExportFiles(pictures, Path(stem));
    const std::vector<std::string> cli = settings::ExportFiles(pictures, Path(cliStem));
    // Both lists come from the same settings, so they can differ only in stem; the files are then
    // compared pairwise by index.
    ASSERT_EQ(gui.size(), cli.size());
    for (std::size_t i = 0; i < gui.size(); ++i) EXPECT_TRUE(SameBytes(gui[i], cli[i]));
    if (written.Export.MotionVectors) {
      // The motion vectors file is expected last in the list.
      EXPECT_NE(gui.back().find("_motion"), std::string::npos) << "the motion vectors are among the files";
    }
    if (written.Export.Depth == 16) {
      // In a PNG, byte 24 is the IHDR bit depth and byte 25 the colour type. 16 followed by 0
      // means 16-bit greyscale.
      EXPECT_EQ(FileBytes(gui[0]).substr(24, 2), std::string("\x10\x00", 2)) << "16-bit grey";
    }
    // Back to the defaults the next case starts from.
    Choose("&Datei", "E&xportieren...");
    ASSERT_TRUE(WaitActive(Export().ExportWindow));
    // The reset sets the dialog back to PNG and clears motion vectors, 16 Bit, the layout and the
    // alpha choice. For motion vectors, its sub-choices go back to Y oben and 16 Bit RGB while the
    // toggle is still on.
    if (ExportButton("OpenEXR")->isChecked()) Click(ExportButton("PNG"));
    if (ExportButton("Bewegungsvektoren")->isChecked()) {
      Click(ExportButton("Y oben"));
      Click(ExportButton("16 Bit RGB"));
      Click(ExportButton("Bewegungsvektoren"));
    }
    if (ExportButton("16 Bit")->isChecked()) Click(ExportButton("16 Bit"));
    Click(ExportButton("Raster"));
    // Klassisch is clicked only while the dialog enables it.
    if (ExportButton("Klassisch")->isEnabled()) Click(ExportButton("Klassisch"));
    // Escape closes without exporting; the asserted hidden window proves it acted as Abbrechen.
    QTest::keyClick(ExportWindow(), Qt::Key_Escape);
    Settle();
    ASSERT_FALSE(ExportWindow()->isVisible()) << "Escape is \"Abbrechen\"";
    ActivateMainWindow();
  }
}

// The second column's choices typed and clicked on real widgets: the
// settings file records them, and the command-line tool given it remakes
// every picture and the preview byte for byte.
TEST_F(ExportTest, SheetsForMipmapsAndTheLitPreviewFromTheDialogAreRemadeByTheCommandLineTool) {
  // Besides the clicked choices, each case holds the texts typed into the seven number fields.
  // Want holds the export settings the written file must contain.
  struct Case {
    const char* Name;
    QString Filter, Mode;
    std::vector<QString> Choices;
    const char *Columns, *Rows, *Gutter, *LitX, *LitY, *Tiles, *Fps;
    ExportSettings Want;  // the choices the settings file must hold
  };
  ExportSettings lit;
  lit.Layout = ExportLayout::kGrid;
  lit.Columns = 4;  // the power-of-two grid of 8 frames
  lit.Rows = 2;
  lit.Gutter = 2;
  lit.Preview = PreviewFormat::kWebp;
  lit.PreviewShows = PreviewView::kLit;
  lit.LitX = 0.5;
  lit.LitY = -0.3;
  lit.PreviewTiles = 2;
  lit.PreviewFps = 24;
  ExportSettings strip;
  strip.Layout = ExportLayout::kStrip;
  strip.Depth = 16;
  strip.Gutter = 3;
  strip.Preview = PreviewFormat::kGif;
  strip.PreviewTiles = 3;
  strip.PreviewFps = 60;
  ExportSettings rows;
  rows.Layout = ExportLayout::kGrid;
  rows.Columns = 2;
  rows.Rows = 4;
  rows.Gutter = 1;
  rows.MotionVectors = true;
  rows.Preview = PreviewFormat::kWebp;
  const Case cases[] = {
      {"lit_power_of_two", "Gaussisch", "Normalmap", {"WebP", "Beleuchtet", "Zweierpotenz (8 × 4 für 32 Frames)"},
       "0", "0", "2", "0.5", "-0.3", "2", "24", lit},
      {"gif_strip_16", "Durchschnitt", "Heightmap", {"16 Bit", "Strip", "GIF"}, "0", "0", "3", "0", "0", "3", "60",
       strip},
      {"rows_motion", "Kein Weichzeichner", "Textur", {"Raster", "Bewegungsvektoren", "WebP"}, "2", "4", "1", "0",
       "0", "1", "10", rows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeTexture(c.Filter, c.Mode);
    Choose("&Datei", "E&xportieren...");
    ASSERT_TRUE(WaitActive(Export().ExportWindow));
    // Start from the untouched choices, then type and click this case's.
    Click(ExportButton("Raster"));
    if (ExportButton("Zweierpotenz (8 × 4 für 32 Frames)")->isChecked())
      Click(ExportButton("Zweierpotenz (8 × 4 für 32 Frames)"));
    for (const QString& choice : c.Choices) Click(ExportButton(choice));
    // Each number field of the dialog is paired with the text this case types into it.
    const std::pair<gui::Gadget, const char*> typed[] = {
        {Export().ExportColumnsField.Gadget, c.Columns}, {Export().ExportRowsField.Gadget, c.Rows},
        {Export().ExportGutterField.Gadget, c.Gutter},   {Export().ExportLitXField.Gadget, c.LitX},
        {Export().ExportLitYField.Gadget, c.LitY},       {Export().ExportTilesField.Gadget, c.Tiles},
        {Export().ExportFpsField.Gadget, c.Fps}};
    for (const auto& [field, text] : typed) {
      auto* edit = qobject_cast<QLineEdit*>(Widget(field));
      ASSERT_NE(edit, nullptr);
      // Clicked choices can disable a field. The case's text for it is then not typed, and the
      // expected settings do not depend on it.
      if (!edit->isEnabled()) continue;
      edit->setFocus();
      // The whole old text is selected, so the keys typed replace it rather than append to it.
      edit->selectAll();
      QTest::keyClicks(edit, text);
      // Settle lets the field's handlers run on the new text before the next field takes the
      // focus.
      Settle();
    }
    const std::string stem = std::string("gui_") + c.Name;
    fileAnswer = Path(stem + ".png");
    Click(ExportButton("Exportieren"));
    ASSERT_FALSE(ExportWindow()->isVisible());
    ActivateMainWindow();

    TextureSettings written;
    ASSERT_TRUE(settings::ReadSettingsFile(Path(stem + ".json"), written));
    const ExportSettings& e = written.Export;
    // Only the fields the dialog sets are compared, packed in tuples, so one failure shows all
    // twelve values side by side.
    EXPECT_EQ(std::make_tuple(e.Layout, e.Columns, e.Rows, e.Gutter, e.Preview, e.PreviewShows, e.LitX, e.LitY,
                              e.PreviewTiles, e.PreviewFps, e.MotionVectors, e.Depth),
              std::make_tuple(c.Want.Layout, c.Want.Columns, c.Want.Rows, c.Want.Gutter, c.Want.Preview,
                              c.Want.PreviewShows, c.Want.LitX, c.Want.LitY, c.Want.PreviewTiles, c.Want.PreviewFps,
                              c.Want.MotionVectors, c.Want.Depth));
    const std::string cliStem = std::string("cli_") + c.Name;
    // No case here picks OpenEXR, so the tool's output is always named .png.
    ASSERT_EQ(RunCli("--from '" + Path(stem + ".json") + "' -o '" + Path(cliStem + ".png") + "'"), 0);
    TextureSettings pictures = written;
    pictures.Export.WriteSettingsFile = false;
    const std::vector<std::string> gui = settings::ExportFiles(pictures, Path(stem));
    const std::vector<std::string> cli = settings::ExportFiles(pictures, Path(cliStem));
    ASSERT_EQ(gui.size(), cli.size());
    for (std::size_t i = 0; i < gui.size(); ++i) EXPECT_TRUE(SameBytes(gui[i], cli[i])) << gui[i];
    // Back to the untouched choices for the next case.
    Choose("&Datei", "E&xportieren...");
    ASSERT_TRUE(WaitActive(Export().ExportWindow));
    // Puts the dialog back for the next case: the toggles off, Ausgabe where it is enabled, and no
    // preview.
    for (const QString& off : {QString("16 Bit"), QString("Bewegungsvektoren")})
      if (ExportButton(off)->isChecked()) Click(ExportButton(off));
    if (ExportButton("Ausgabe")->isEnabled()) Click(ExportButton("Ausgabe"));
    Click(ExportButton("keine"));
    QTest::keyClick(ExportWindow(), Qt::Key_Escape);
    Settle();
    ActivateMainWindow();
  }
}

// A settings file of the command-line tool with the sheet's and the
// preview's options, loaded and taken through the dialogs with Enter: the
// export dialog opens with its choices, and exporting writes the tool's
// files byte for byte.
TEST_F(ExportTest, TheSheetAndPreviewChoicesOfALoadedSettingsFileExportTheToolsFiles) {
  const char* const runs[] = {
      "--width 32 --height 16 --frames 5 --mode normalmap --normals directx --layout grid --rows 2 --gutter 3 "
      "--preview gif --preview-view lit --lit-x 0.3 --lit-y 0.6 --lit-color 405060 --preview-tiles 3 "
      "--preview-fps 30 --seed 777",
      "--width 24 --height 24 --frames 6 --mode heightmap --depth 16 --layout strip --gutter 5 --motion-vectors "
      "--preview webp --preview-tiles 2 --preview-fps 7 --seed 4243",
  };
  int run = 0;
  for (const char* options : runs) {
    SCOPED_TRACE(options);
    // The paths carry no extension; ".png" and ".json" are added where needed.
    const std::string cli = Path("cli" + std::to_string(run));
    const std::string gui = Path("gui" + std::to_string(run));
    // The counter is raised here, so the export below names its file with run - 1.
    ++run;
    // With --metadata the tool writes cli<n>.json next to its picture; that file is then read and
    // loaded.
    ASSERT_EQ(RunCli(std::string(options) + " --metadata -o '" + cli + ".png'"), 0);
    TextureSettings made;
    ASSERT_TRUE(settings::ReadSettingsFile(cli + ".json", made));
    // Loading only fills the dialogs; the Enter presses that follow compute the texture with the
    // loaded values.
    LoadSettings(cli + ".json");
    Choose("&Textur", "&Wasser");
    Enter(Water().WaterWindow);
    Enter(Blur().BlurWindow);
    Enter(Draw().DrawWindow);
    ActivateMainWindow();
    ExportAs("gui" + std::to_string(run - 1) + ".png");
    TextureSettings written;
    ASSERT_TRUE(settings::ReadSettingsFile(gui + ".json", written));
    // The export dialog opened with the loaded choices, since the file it wrote records the tool's
    // own export settings.
    EXPECT_EQ(written.Export, made.Export);
    made.Export.WriteSettingsFile = false;
    // One settings value names both sides' files, so the lists pair up index by index.
    const std::vector<std::string> ours = settings::ExportFiles(made, gui);
    const std::vector<std::string> theirs = settings::ExportFiles(made, cli);
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_TRUE(SameBytes(ours[i], theirs[i])) << ours[i];
  }
}

TEST_F(ExportTest, AFileOfTheCommandLineToolTakenWithEnterThroughTheDialogsGivesItsStrip) {
  const char* const runs[] = {
      "--width 64 --height 48 --frames 6 --waves 30 --size-min 8 --size-max 24 --speed-min 0.5 "
      "--speed-max 1.5 --direction-min -90 --direction-max 90 --blur average --radius 3 --mode texture "
      "--strength 0.75 --light-x -0.5 --light-y 0.25 --intensity 2.5 --ambient 102030 --light-color F0E0D0 "
      "--seed 98765",
      "--width 40 --frames 4 --blur gauss --radius 2 --mode heightmap --strength 0.5 --seed 31337",
      "--width 32 --height 32 --frames 3 --mode normalmap --strength 0.25 --seed 4242",
  };
  int run = 0;
  for (const char* options : runs) {
    SCOPED_TRACE(options);
    const std::string cli = Path("cli" + std::to_string(run) + ".png");
    const std::string gui = Path("gui" + std::to_string(run) + ".png");
    ++run;
    ASSERT_EQ(RunCli(std::string(options) + " --metadata -o '" + cli + "'"), 0);
    // Dropping the four characters ".png" gives the stem; "cli0.png" becomes "cli0.json".
    LoadSettings(cli.substr(0, cli.size() - 4) + ".json");
    // On the first run no texture exists yet. On later runs the previous run's texture is still
    // there after loading, which shows that loading alone draws nothing.
    ASSERT_EQ(program.CurrentTexture == nullptr, run == 1) << "loading computes nothing";

    Choose("&Textur", "&Wasser");
    Enter(Water().WaterWindow);
    Enter(Blur().BlurWindow);
    Enter(Draw().DrawWindow);
    ASSERT_FALSE(Widget(Draw().DrawWindow)->isVisible());
    ActivateMainWindow();

    fileAnswer = gui;
    // Strip Speichern writes to fileAnswer; the strip must match the tool's picture byte for byte.
    Choose("&Datei", "&Strip Speichern...");
    EXPECT_TRUE(SameBytes(gui, cli));
  }
}

TEST_F(ExportTest, ABadSettingsFileIsReportedInGermanAndChangesNothing) {
  std::vector<std::string> messages;
  // Messages are collected instead of shown, so no box waits for a person and the exact texts can
  // be checked.
  gui.ShowMessage = [&messages](gui::Gadget, const std::string& title, const std::string& text) {
    messages.push_back(title + ": " + text);
  };
  MakeTexture("Kein Weichzeichner", "Heightmap");
  // The random state before loading; a rejected file must leave it untouched.
  const std::int32_t state = program.Random.State();
  // The width is valid but the radius is out of range, so a half-taken file would show up as a
  // changed width.
  std::ofstream(Path("bad.json")) << R"({"width": 64, "radius": 500})";
  LoadSettings(Path("bad.json"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "Fehler beim Laden: Die Einstellungsdatei \u201E" + Path("bad.json") +
                "\u201C ist ungültig: \u201Eradius\u201C nimmt eine ganze Zahl von 1 bis 100, nicht 500.");
  // A missing file gives a second message with a different reason.
  LoadSettings(Path("missing.json"));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[1].find("ist nicht lesbar"), std::string::npos) << messages[1];
  EXPECT_EQ(program.Random.State(), state);
  // The width stays at the field's 128 rather than the file's 64: the file is rejected as a whole.
  EXPECT_EQ(FieldText(Water().WaterWidthField.Gadget), "128") << "the good key before the bad one is not taken";
  EXPECT_EQ(FieldText(Blur().BlurRadiusField.Gadget), "4");
  // The blur field and the Heightmap radio keep what MakeTexture set.
  EXPECT_TRUE(Button(Widget(Draw().DrawWindow), "Heightmap")->isChecked());
}

}  // namespace
}  // namespace vundral::app
