// The Werkbank on real widgets: the keyboard road of a fresh start, a
// settings file of the command-line tool and undo, each checked against the
// tool's strip; a change that cancels a running recompute; the preview while
// one runs; the number fields in German and English.
#include <QAbstractSpinBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app_fixture.h"
#include "ui/werkbank.h"

namespace vundral::app {
namespace {

class WerkbankAppTest : public AppTest {
 protected:
  explicit WerkbankAppTest(gui::Language language = gui::Language::kGerman) : AppTest(language) {}
  ui::TWerkbank& Bench() { return *program.Werkbank; }
  QDoubleSpinBox* Spin(gui::Gadget field) { return qobject_cast<QDoubleSpinBox*>(Widget(field)); }

  // Runs the loop until nothing settles or computes any more.
  bool AwaitQuiet(int limitMs = 30000) {
    Settle();
    return RunUntil([&] { return !Bench().Working(); }, limitMs);
  }
  // Replaces the field's text by typing, as a user does.
  void TypeIntoSpin(gui::Gadget field, const QString& text) {
    QDoubleSpinBox* spin = Spin(field);
    ASSERT_NE(spin, nullptr);
    QLineEdit* edit = spin->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
    edit->selectAll();
    QTest::keyClicks(edit, text);
    Settle();
  }
  void SaveStrip(const std::string& name) {
    fileAnswer = Path(name);
    Choose("&Datei", "&Strip Speichern...");
  }
  // The share of pure black pixels: the empty preview is black.
  static double BlackShare(const QImage& canvas) {
    long black = 0;
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) black += (canvas.pixel(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
    }
    return double(black) / double(std::max(1, canvas.width() * canvas.height()));
  }
};

TEST_F(WerkbankAppTest, KeyboardRoadDefaultTextureThenACommandLineFileThenUndo) {
  ActivateMainWindow();
  const int width = MainWindow()->width();
  const QSize client = Widget(program.PreviewCanvas)->size();
  QTest::keyClick(MainWindow(), Qt::Key_F9);
  ASSERT_TRUE(AwaitQuiet());
  auto* dock = qobject_cast<QDockWidget*>(Widget(Bench().Dock));
  ASSERT_NE(dock, nullptr);
  EXPECT_TRUE(dock->isVisible());
  EXPECT_GT(MainWindow()->width(), width) << "the window grows to make room";
  EXPECT_EQ(Widget(program.PreviewCanvas)->width(), client.width()) << "the preview keeps its width";
  EXPECT_FALSE(Widget(Water().WaterWindow)->isVisible());
  ASSERT_NE(program.CurrentTexture, nullptr);
  ASSERT_NE(program.CurrentTexture->Image, nullptr);

  ASSERT_EQ(RunCli("-o '" + Path("cli_default.png") + "'"), 0);
  SaveStrip("werkbank_default.png");
  EXPECT_TRUE(SameBytes(Path("werkbank_default.png"), Path("cli_default.png")));

  ASSERT_EQ(RunCli("--seed 999 --width 64 --height 48 --frames 4 --blur gauss --radius 3 --mode normalmap "
                   "--metadata -o '" + Path("cli.png") + "'"),
            0);
  fileAnswer = Path("cli.json");
  Choose("&Datei", "Einstellungen &laden...");
  ASSERT_TRUE(AwaitQuiet());
  EXPECT_FALSE(Widget(Water().WaterWindow)->isVisible()) << "no dialog";
  EXPECT_EQ(program.Made.Seed, 999);
  EXPECT_EQ(Spin(Bench().WidthField)->text(), QStringLiteral("64"));
  SaveStrip("werkbank_file.png");
  EXPECT_TRUE(SameBytes(Path("werkbank_file.png"), Path("cli.png")));

  ActivateMainWindow();
  QTest::keyClick(MainWindow(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(AwaitQuiet());
  EXPECT_EQ(program.Made.Seed, 4660);
  SaveStrip("werkbank_undone.png");
  EXPECT_TRUE(SameBytes(Path("werkbank_undone.png"), Path("cli_default.png")));
  // Ctrl+Y steps forward again.
  QTest::keyClick(MainWindow(), Qt::Key_Y, Qt::ControlModifier);
  ASSERT_TRUE(AwaitQuiet());
  EXPECT_EQ(program.Made.Seed, 999);
}

TEST_F(WerkbankAppTest, ANewerChangeCancelsTheRunningRecomputeAndThePreviewKeepsTheLastTexture) {
  Choose("&Ansicht", "&Werkbank");
  ASSERT_TRUE(AwaitQuiet());
  // A slow filter, so that the next water change runs for a while.
  Click(qobject_cast<QAbstractButton*>(Widget(Bench().BlurGaussRadio)));
  TypeIntoSpin(Bench().RadiusField, "40");
  ASSERT_TRUE(AwaitQuiet());
  const int published = Bench().Published();
  const std::vector<TWave> waves = program.CurrentTexture->Wave;

  // Held once taken up, so that the newer change surely meets it running.
  Bench().Recompute().HoldJobs(true);
  TypeIntoSpin(Bench().HeightField, "1024");
  TypeIntoSpin(Bench().WidthField, "1024");
  ASSERT_TRUE(RunUntil([&] { return Bench().Recompute().Busy(); }));
  const int larger = Bench().Recompute().NewestJob();
  TypeIntoSpin(Bench().StrengthField, "0,5");
  ASSERT_TRUE(RunUntil([&] { return Bench().Recompute().NewestJob() > larger; }));
  Bench().Recompute().HoldJobs(false);
  // Until the newer job is handed over, the preview shows the last complete
  // texture: never the empty black canvas, and the same texture as before.
  bool everEmpty = false;
  ASSERT_TRUE(RunUntil(
      [&] {
        if (paints > 0 && BlackShare(Canvas()) > 0.5) everEmpty = true;
        return !Bench().Working();
      },
      60000));
  EXPECT_FALSE(everEmpty);
  EXPECT_EQ(Bench().Published(), published + 1) << "the cancelled job's result was never shown";
  EXPECT_EQ(program.CurrentTexture->Width, 1024);
  EXPECT_EQ(program.Made.Pipeline.Draw.Strength, 0.5);
  // The seed was held: the same waves, drawn into a larger texture.
  ASSERT_EQ(program.CurrentTexture->Wave.size(), waves.size());
  EXPECT_EQ(program.CurrentTexture->Wave[0].Offset, waves[0].Offset);
  EXPECT_EQ(program.CurrentTexture->Wave[0].Size, waves[0].Size);
}

TEST_F(WerkbankAppTest, AHeldSeedKeepsTheWavesWhenOnlyTheFrameCountChanges) {
  Choose("&Ansicht", "&Werkbank");
  ASSERT_TRUE(AwaitQuiet());
  const std::vector<TWave> waves = program.CurrentTexture->Wave;
  TypeIntoSpin(Bench().FramesField, "12");
  ASSERT_TRUE(AwaitQuiet());
  const TWaterTexture& now = *program.CurrentTexture;
  EXPECT_EQ(now.Frames, 12);
  ASSERT_EQ(now.Wave.size(), waves.size());
  for (std::size_t i = 0; i < waves.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(now.Wave[i].PosX, waves[i].PosX);
    EXPECT_EQ(now.Wave[i].PosY, waves[i].PosY);
    EXPECT_EQ(now.Wave[i].Offset, waves[i].Offset);
    EXPECT_EQ(now.Wave[i].Size, waves[i].Size);
    EXPECT_EQ(now.Wave[i].Direction, waves[i].Direction);
    EXPECT_EQ(now.Wave[i].Speed, waves[i].Speed);
  }
}

// German and English: what each takes and what each refuses, visibly.
struct NumberCase {
  gui::Language Language;
  const char* Accepted;
  double Value;
  const char* Refused;
};

class WerkbankNumbersTest : public WerkbankAppTest, public ::testing::WithParamInterface<NumberCase> {
 protected:
  WerkbankNumbersTest() : WerkbankAppTest(GetParam().Language) {}
};

TEST_P(WerkbankNumbersTest, TheLanguagesNumberFormatIsTakenAndWrongTextStaysMarked) {
  MenuAction(GetParam().Language == gui::Language::kGerman ? "&Ansicht" : "&View")->menu()->actions()[0]->trigger();
  ASSERT_TRUE(AwaitQuiet());
  QDoubleSpinBox* speed = Spin(Bench().SpeedMaxField);
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->text(), GetParam().Language == gui::Language::kGerman ? "2,00" : "2.00");
  EXPECT_FALSE(speed->toolTip().isEmpty());

  TypeIntoSpin(Bench().SpeedMaxField, GetParam().Refused);
  // Leaving the field keeps the text: it is shown as wrong, not replaced.
  QTest::keyClick(speed, Qt::Key_Tab);
  RunFor(ui::TWerkbank::cSettleMs + 100);
  EXPECT_EQ(speed->text(), QString::fromUtf8(GetParam().Refused));
  EXPECT_TRUE(speed->property("invalid").toBool());
  EXPECT_FALSE(speed->styleSheet().isEmpty()) << "marked";
  EXPECT_EQ(Bench().Values().Pipeline.Water.WaveSpeedMax, 2.0);
  EXPECT_FALSE(Bench().Working());

  TypeIntoSpin(Bench().SpeedMaxField, GetParam().Accepted);
  EXPECT_FALSE(speed->property("invalid").toBool());
  ASSERT_TRUE(AwaitQuiet());
  EXPECT_EQ(Bench().Values().Pipeline.Water.WaveSpeedMax, GetParam().Value);
  EXPECT_EQ(program.Made.Pipeline.Water.WaveSpeedMax, GetParam().Value);
}

INSTANTIATE_TEST_SUITE_P(Languages, WerkbankNumbersTest,
                         ::testing::Values(NumberCase{gui::Language::kGerman, "1,5", 1.5, "1.5"},
                                           NumberCase{gui::Language::kEnglish, "1.5", 1.5, "1,5"},
                                           NumberCase{gui::Language::kGerman, "3,25", 3.25, "abc"}));

}  // namespace
}  // namespace vundral::app
