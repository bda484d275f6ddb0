// Exports made while the Werkbank is open, after changes that only reshade,
// against what the command-line tool writes from the settings file of the
// last change: sparse waves under a wide average filter (the FFT method,
// whose certificates the shading needs), a normal map, and the motion
// vectors, which read the filter the heights went through.
#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include "werkbank_app_fixture.h"
#include "ui/settings_export.h"
#include "ui/werkbank.h"

namespace vundral::app {
namespace {

class WerkbankExportTest : public WerkbankAppTestBase {
 protected:
  // The tool writes a.json (Stärke 1) and b.json (Stärke 0.5) beside its
  // pictures of b.
  void WriteSettingsFiles() {
    const std::string common =
        "--width 64 --height 64 --waves 4 --size-min 8 --size-max 16 --blur average --radius 100 --mode normalmap --motion-vectors "
        "--metadata ";
    ASSERT_EQ(RunCli(common + "--strength 1 -o '" + Path("a.png") + "'"), 0);
    ASSERT_EQ(RunCli(common + "--strength 0.5 -o '" + Path("b.png") + "'"), 0);
    ASSERT_EQ(RunCli("--from '" + Path("b.json") + "' -o '" + Path("cli.png") + "'"), 0);
  }
  void LoadSettings(const std::string& name) {
    fileAnswer = Path(name);
    Choose("&Datei", "Einstellungen &laden...");
    ASSERT_TRUE(AwaitQuiet());
  }
  // Datei > Exportieren... as a strip with motion vectors, then the same
  // bytes as the tool's strip and motion vectors.
  void ExpectExportIsTheTools(const std::string& name) {
    ActivateMainWindow();
    Choose("&Datei", "E&xportieren...");
    ASSERT_TRUE(WaitActive(program.ExportDialog->ExportWindow));
    Click(Button(ExportWindow(), "Strip"));
    // The dialog starts from the loaded file, motion vectors included.
    if (!Button(ExportWindow(), "Bewegungsvektoren")->isChecked()) Click(Button(ExportWindow(), "Bewegungsvektoren"));
    fileAnswer = Path(name + ".png");
    Click(Button(ExportWindow(), "Exportieren"));
    ASSERT_TRUE(AwaitQuiet());
    EXPECT_TRUE(SameBytes(Path(name + ".png"), Path("cli.png")));
    EXPECT_TRUE(SameBytes(Path(name + "_motion.png"), Path("cli_motion.png")));
  }
};

TEST_F(WerkbankExportTest, LoadingTwoSettingsFilesThatDifferInStrengthExportsTheToolsFilesOfTheSecond) {
  ASSERT_NO_FATAL_FAILURE(WriteSettingsFiles());
  Choose("&Ansicht", "&Werkbank");
  ASSERT_TRUE(AwaitQuiet());
  ASSERT_NO_FATAL_FAILURE(LoadSettings("a.json"));
  ASSERT_NO_FATAL_FAILURE(LoadSettings("b.json"));
  EXPECT_EQ(Bench().LastStage(), ui::LiveStage::kShading) << "only the shading changed";
  ASSERT_NO_FATAL_FAILURE(ExpectExportIsTheTools("gui"));
}

TEST_F(WerkbankExportTest, EditingTheStrengthFieldExportsTheToolsFilesOfTheEditedSettings) {
  ASSERT_NO_FATAL_FAILURE(WriteSettingsFiles());
  Choose("&Ansicht", "&Werkbank");
  ASSERT_TRUE(AwaitQuiet());
  ASSERT_NO_FATAL_FAILURE(LoadSettings("a.json"));
  QLineEdit* edit = Widget(Bench().StrengthField)->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
  edit->selectAll();
  QTest::keyClicks(edit, "0,5");
  ASSERT_TRUE(AwaitQuiet());
  EXPECT_EQ(program.Made.Pipeline.Draw.Strength, 0.5);
  EXPECT_EQ(Bench().LastStage(), ui::LiveStage::kShading) << "only the shading changed";
  ASSERT_NO_FATAL_FAILURE(ExpectExportIsTheTools("gui"));
}

}  // namespace
}  // namespace vundral::app
