// The ocean chosen and edited in the Werkbank, exported from the real
// program, against what the command-line tool writes from the settings file
// that export wrote beside its pictures; and the export dialog offering no
// motion vectors for the ocean.
#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include "app_fixture.h"
#include "ui/settings_export.h"
#include "ui/werkbank.h"

namespace vundral::app {
namespace {

class WerkbankOceanExportTest : public AppTest {
 protected:
  ui::TWerkbank& Bench() { return *program.Werkbank; }
  QWidget* ExportWindow() { return Widget(program.ExportDialog->ExportWindow); }

  bool AwaitQuiet() {
    Settle();
    return RunUntil([&] { return !Bench().Working() && !program.JobRunning(); }, 60000);
  }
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
  // The ocean has no motion vectors to offer.
  EXPECT_FALSE(Button(ExportWindow(), "Bewegungsvektoren")->isEnabled());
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
}

}  // namespace
}  // namespace vundral::app
