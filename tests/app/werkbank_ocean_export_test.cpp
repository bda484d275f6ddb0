// The ocean in the real program's Werkbank: chosen and edited, or loaded
// from a file, and exported, against what the command-line tool writes from
// the same settings; the export dialog offering no motion vectors for it;
// Ctrl+Z taking the switch back.
#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include "werkbank_app_fixture.h"
#include "ui/settings_export.h"
#include "ui/werkbank.h"

namespace vundral::app {
namespace {

class WerkbankOceanExportTest : public WerkbankAppTestBase {
 protected:
  void Edit(gui::Gadget field, const char* text) {
    QLineEdit* edit = Widget(field)->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
    edit->selectAll();
    QTest::keyClicks(edit, text);
    ASSERT_TRUE(AwaitQuiet());
  }
};

TEST_F(WerkbankOceanExportTest, AnOceanMadeInTheWerkbankExportsTheToolsFilesOfItsSettingsFile) {
  Choose("&Ansicht", "&Werkbank");
  ASSERT_TRUE(AwaitQuiet());
  Click(qobject_cast<QAbstractButton*>(Widget(Bench().OceanRadio)));
  ASSERT_TRUE(AwaitQuiet());
  ASSERT_NO_FATAL_FAILURE(Edit(Bench().FramesField, "5"));
  ASSERT_NO_FATAL_FAILURE(Edit(Bench().OceanWindField, "12,5"));
  ASSERT_NO_FATAL_FAILURE(Edit(Bench().OceanWindDirectionField, "30"));
  Click(qobject_cast<QAbstractButton*>(Widget(Bench().NormalMapRadio)));
  ASSERT_TRUE(AwaitQuiet());
  ASSERT_EQ(program.Made.Pipeline.Model, WaterModel::kOcean);
  ASSERT_EQ(program.Made.Pipeline.Ocean.Wind, 12.5);

  ActivateMainWindow();
  Choose("&Datei", "E&xportieren...");
  ASSERT_TRUE(WaitActive(program.ExportDialog->ExportWindow));
  // Motion vectors are offered as the tool makes them for the ocean (below);
  // whole steps never.
  QAbstractButton* motion = Button(ExportWindow(), "Bewegungsvektoren");
  const bool offered = motion->isEnabled();
  if (offered) {
    Click(motion);
    EXPECT_FALSE(Button(ExportWindow(), "Schritte")->isEnabled());
    Click(motion);
  }
  Click(Button(ExportWindow(), "Strip"));
  fileAnswer = Path("gui.png");
  Click(Button(ExportWindow(), "Exportieren"));
  ASSERT_TRUE(AwaitQuiet());

  const std::string json = FileBytes(Path("gui.json"));
  EXPECT_NE(json.find("\"model\": \"ocean\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"ocean\": {"), std::string::npos) << json;
  ASSERT_EQ(RunCli("--from '" + Path("gui.json") + "' --metadata -o '" + Path("cli.png") + "'"), 0);
  EXPECT_TRUE(SameBytes(Path("gui.png"), Path("cli.png")));
  EXPECT_TRUE(SameBytes(Path("gui.json"), Path("cli.json")));
  EXPECT_EQ(offered, RunCli("--from '" + Path("gui.json") + "' --motion-vectors -o '" + Path("mv.png") + "'") == 0);
  EXPECT_NE(RunCli("--from '" + Path("gui.json") + "' --motion-vectors --motion-kind steps -o '" + Path("st.png") + "'"),
            0);
}

// An ocean file written by the tool, loaded with the Werkbank in sight:
// the panel shows the ocean, and the export is the tool's strip.
TEST_F(WerkbankOceanExportTest, ALoadedOceanFileExportsTheToolsStrip) {
  ASSERT_EQ(RunCli("--model ocean --width 40 --height 24 --frames 6 --ocean-patch 80 --ocean-wind 8 --seed 777 "
                   "--mode normalmap --layout strip --metadata -o '" + Path("cli.png") + "'"),
            0);
  Choose("&Ansicht", "&Werkbank");
  ASSERT_TRUE(AwaitQuiet());
  fileAnswer = Path("cli.json");
  Choose("&Datei", "Einstellungen &laden...");
  ASSERT_TRUE(AwaitQuiet());
  EXPECT_TRUE(qobject_cast<QAbstractButton*>(Widget(Bench().OceanRadio))->isChecked());
  EXPECT_TRUE(Widget(Bench().OceanPatchField)->isVisible());
  EXPECT_FALSE(Widget(Bench().WavesField)->isVisible());
  ASSERT_EQ(program.Made.Pipeline.Model, WaterModel::kOcean);

  ActivateMainWindow();
  Choose("&Datei", "E&xportieren...");
  ASSERT_TRUE(WaitActive(program.ExportDialog->ExportWindow));
  fileAnswer = Path("gui.png");
  Click(Button(ExportWindow(), "Exportieren"));
  ASSERT_TRUE(AwaitQuiet());
  EXPECT_TRUE(SameBytes(Path("gui.png"), Path("cli.png")));
}

// Ctrl+Z takes the switch of model back in one step, fields included.
TEST_F(WerkbankOceanExportTest, CtrlZUndoesTheSwitchOfModel) {
  Choose("&Ansicht", "&Werkbank");
  ASSERT_TRUE(AwaitQuiet());
  Click(qobject_cast<QAbstractButton*>(Widget(Bench().OceanRadio)));
  ASSERT_TRUE(AwaitQuiet());
  ASSERT_EQ(program.Made.Pipeline.Model, WaterModel::kOcean);
  EXPECT_TRUE(Widget(Bench().OceanWindField)->isVisible());
  EXPECT_FALSE(Widget(Bench().WavesField)->isVisible());

  ActivateMainWindow();
  QTest::keyClick(MainWindow(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(AwaitQuiet());
  EXPECT_EQ(program.Made.Pipeline.Model, WaterModel::kWaves);
  EXPECT_TRUE(qobject_cast<QAbstractButton*>(Widget(Bench().WavesRadio))->isChecked());
  EXPECT_FALSE(qobject_cast<QAbstractButton*>(Widget(Bench().OceanRadio))->isChecked());
  EXPECT_TRUE(Widget(Bench().WavesField)->isVisible());
  EXPECT_FALSE(Widget(Bench().OceanWindField)->isVisible());
}

// The circular waves' step vectors chosen in the export dialog ("Art:
// Schritte") reach the settings file, and the tool makes the same files.
TEST_F(WerkbankOceanExportTest, StepVectorsOfTheCircularWavesExportTheToolsFiles) {
  Choose("&Ansicht", "&Werkbank");
  ASSERT_TRUE(AwaitQuiet());
  ASSERT_NO_FATAL_FAILURE(Edit(Bench().FramesField, "4"));
  ActivateMainWindow();
  Choose("&Datei", "E&xportieren...");
  ASSERT_TRUE(WaitActive(program.ExportDialog->ExportWindow));
  Click(Button(ExportWindow(), "Strip"));
  Click(Button(ExportWindow(), "Bewegungsvektoren"));
  QAbstractButton* steps = Button(ExportWindow(), "Schritte");
  ASSERT_TRUE(steps->isEnabled());
  Click(steps);
  fileAnswer = Path("gui.png");
  Click(Button(ExportWindow(), "Exportieren"));
  ASSERT_TRUE(AwaitQuiet());
  EXPECT_NE(FileBytes(Path("gui.json")).find("\"steps\""), std::string::npos);
  ASSERT_EQ(RunCli("--from '" + Path("gui.json") + "' -o '" + Path("cli.png") + "'"), 0);
  EXPECT_TRUE(SameBytes(Path("gui.png"), Path("cli.png")));
  EXPECT_TRUE(SameBytes(Path("gui_motion.png"), Path("cli_motion.png")));
  // And they differ from the fitted ones the tool makes by default.
  ASSERT_EQ(RunCli("--from '" + Path("gui.json") + "' --motion-kind fit -o '" + Path("fit.png") + "'"), 0);
  EXPECT_FALSE(SameBytes(Path("gui_motion.png"), Path("fit_motion.png")));
}

}  // namespace
}  // namespace vundral::app
