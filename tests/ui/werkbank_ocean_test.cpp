// The Werkbank's choice of water model on the scripted toolkit: the switch
// is live and one undo step, the ocean's fields change its values, the
// water dialog goes on making circular waves, and a loaded ocean file shows
// whole, also when it was loaded with the panel hidden.
#include <gtest/gtest.h>

#include "engine/random_source.h"
#include "engine/stages.h"
#include "model/parameters.h"
#include "export/settings_file.h"
#include "tests/ui/werkbank_fixture.h"
#include "ui/settings_export.h"
#include "ui/werkbank.h"

namespace vundral::ui {
namespace {

class WerkbankOceanTest : public WerkbankUiTest {
 protected:
  // Which model's fields are in sight, checked against the radios.
  void ExpectModelShown(WaterModel model) {
    const bool ocean = model == WaterModel::kOcean;
    EXPECT_EQ(tk.ButtonState(Bench().OceanRadio), ocean ? 1 : 0);
    EXPECT_EQ(tk.ButtonState(Bench().WavesRadio), ocean ? 0 : 1);
    EXPECT_EQ(Shown(Bench().OceanPanel), ocean);
    EXPECT_EQ(Shown(Bench().WavesPanel), !ocean);
  }
};

// The engine's own texture of the settings, made from nothing.
std::unique_ptr<TWaterTexture> EngineTexture(const PipelineSettings& pipeline, std::int32_t seed) {
  StageSettings settings;
  settings.Pipeline = pipeline;
  settings.Seed = seed;
  auto made = RecomputeStages(settings, StageValues{}, RecomputeOptions{}, ExecutionContext{});
  EXPECT_TRUE(made.Ok());
  auto texture = TextureOf(*made.Value().Values.Shaded);
  EXPECT_TRUE(texture.Ok());
  return std::move(texture).Value();
}

bool SamePixels(const TImage& a, const TImage& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Frames() != b.Frames()) return false;
  for (int f = 0; f < a.Frames(); ++f) {
    for (int y = 0; y < a.Height(); ++y) {
      for (int x = 0; x < a.Width(); ++x) {
        if (a.Frame(f).ReadPixel(x, y) != b.Frame(f).ReadPixel(x, y)) return false;
      }
    }
  }
  return true;
}

TEST_F(WerkbankOceanTest, SwitchingTheModelIsLiveAndOneUndoStep) {
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  ExpectModelShown(WaterModel::kWaves);
  const auto waves = EngineTexture(PipelineSettings{}, RandomSource::kInitialState);
  ASSERT_TRUE(SamePixels(*program.CurrentTexture->Image, *waves->Image));

  // The fields change at the click, the texture once the change settled.
  Click(Bench().OceanRadio);
  ExpectModelShown(WaterModel::kOcean);
  EXPECT_EQ(program.Made.Pipeline.Model, WaterModel::kWaves);
  ASSERT_NO_FATAL_FAILURE(Settled());
  EXPECT_EQ(program.Made.Pipeline.Model, WaterModel::kOcean);
  EXPECT_EQ(Bench().LastStage(), LiveStage::kWater);
  EXPECT_EQ(Bench().Values().Seed, RandomSource::kInitialState) << "the held seed";
  PipelineSettings ocean;
  ocean.Model = WaterModel::kOcean;
  const auto expected = EngineTexture(ocean, RandomSource::kInitialState);
  EXPECT_TRUE(SamePixels(*program.CurrentTexture->Image, *expected->Image));
  EXPECT_FALSE(SamePixels(*program.CurrentTexture->Image, *waves->Image));

  Choose(TMenu::cViewUndo);
  ASSERT_NO_FATAL_FAILURE(AwaitResult());
  ExpectModelShown(WaterModel::kWaves);
  EXPECT_EQ(program.Made.Pipeline.Model, WaterModel::kWaves);
  EXPECT_TRUE(SamePixels(*program.CurrentTexture->Image, *waves->Image));
  EXPECT_FALSE(tk.IsChoosable(program.MenuItemUndo)) << "the switch was one step";

  Choose(TMenu::cViewRedo);
  ASSERT_NO_FATAL_FAILURE(AwaitResult());
  ExpectModelShown(WaterModel::kOcean);
  EXPECT_TRUE(SamePixels(*program.CurrentTexture->Image, *expected->Image));
}

TEST_F(WerkbankOceanTest, EachOceanFieldChangesItsValueAndMakesNewHeights) {
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  Click(Bench().OceanRadio);
  ASSERT_NO_FATAL_FAILURE(Settled());
  struct Case {
    gui::Gadget TWerkbank::*Field;
    const char* Text;
    double OceanParameters::*Value;
    double Expected;
  };
  const Case cases[] = {
      {&TWerkbank::OceanPatchField, "150", &OceanParameters::Patch, 150},
      {&TWerkbank::OceanWindField, "14.5", &OceanParameters::Wind, 14.5},
      {&TWerkbank::OceanWindDirectionField, "-45", &OceanParameters::WindDirection, -45},
      {&TWerkbank::OceanAlignmentField, "3", &OceanParameters::Alignment, 3},
      {&TWerkbank::OceanHeightField, "2.25", &OceanParameters::Height, 2.25},
      {&TWerkbank::OceanPeriodField, "5", &OceanParameters::Period, 5},
      {&TWerkbank::OceanCutoffField, "0.75", &OceanParameters::Cutoff, 0.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    const int before = Bench().Published();
    Type(Bench().*c.Field, c.Text);
    ASSERT_NO_FATAL_FAILURE(Settled());
    EXPECT_EQ(Bench().Published(), before + 1);
    EXPECT_EQ(Bench().LastStage(), LiveStage::kWater);
    EXPECT_EQ(program.Made.Pipeline.Ocean.*c.Value, c.Expected);
  }
  const auto expected = EngineTexture(program.Made.Pipeline, program.Made.Seed.value());
  EXPECT_TRUE(SamePixels(*program.CurrentTexture->Image, *expected->Image));

  // Ranges from the parameter table; a range without its lower end starts
  // above it, so that 0 is refused as the command line refuses it.
  EXPECT_EQ(tk.State(Bench().OceanPatchField).Number.ToolTip, "Breite der Textur in Metern\nüber 0,0 bis 100000,0 m");
  EXPECT_EQ(tk.State(Bench().OceanAlignmentField).Number.ToolTip,
            "Wie eng die Wellen dem Wind folgen (0: alle Richtungen gleich)\n0,0 bis 64,0");
  const LiveValues before = Bench().Values();
  Type(Bench().OceanPatchField, "0");
  PassSettleTime();
  EXPECT_FALSE(tk.NumberValue(Bench().OceanPatchField).has_value());
  EXPECT_TRUE(Bench().Values() == before);
}

TEST_F(WerkbankOceanTest, TheWaterDialogStillMakesCircularWavesAndThePanelShowsThem) {
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  Click(Bench().OceanRadio);
  ASSERT_NO_FATAL_FAILURE(Settled());
  ASSERT_EQ(program.Made.Pipeline.Model, WaterModel::kOcean);
  Choose(TMenu::cSettingsWater);
  FillWaterAndGoOn(32, 16, 3);
  BlurWith(Blur().BlurNoneRadio);
  DrawWith(Draw().DrawHeightmapRadio);
  EXPECT_EQ(program.Made.Pipeline.Model, WaterModel::kWaves);
  ExpectModelShown(WaterModel::kWaves);
  EXPECT_EQ(Bench().Values().Pipeline.Model, WaterModel::kWaves);
  // What the dialogs made is what the circular waves of their values give.
  PipelineSettings drawn = program.Made.Pipeline;
  const auto expected = EngineTexture(drawn, program.Made.Seed.value());
  EXPECT_TRUE(SamePixels(*program.CurrentTexture->Image, *expected->Image));
}

// Motion vectors, and their kind, are offered for the circular waves and
// not for the ocean, whose texture the tool refuses them for; choices left
// from before do not reach the export.
TEST_F(WerkbankOceanTest, TheExportDialogOffersMotionVectorsOnlyWhereTheModelHasThem) {
  TSettingsExport& dialog = *program.ExportDialog;
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  Choose(TMenu::cFileExport);
  ASSERT_TRUE(Shown(dialog.ExportWindow));
  EXPECT_TRUE(Enabled(dialog.ExportMotionCheck));
  EXPECT_FALSE(Enabled(dialog.ExportMotionKindPanel)) << "until motion vectors are checked";
  Click(dialog.ExportMotionCheck);
  EXPECT_TRUE(dialog.Wanted().Export.MotionVectors);
  EXPECT_TRUE(Enabled(dialog.ExportMotionYPanel));
  EXPECT_TRUE(Enabled(dialog.ExportMotionKindPanel));
  EXPECT_EQ(dialog.Wanted().Export.MotionVectorKind, MotionKind::kFit);
  ASSERT_TRUE(Enabled(dialog.ExportMotionStepsRadio));
  Click(dialog.ExportMotionStepsRadio);
  EXPECT_EQ(dialog.Wanted().Export.MotionVectorKind, MotionKind::kSteps);
  Click(dialog.ExportCancelButton);

  // With motion vectors and Schritte still checked from the circular waves.
  Click(Bench().OceanRadio);
  ASSERT_NO_FATAL_FAILURE(Settled());
  TextureSettings asked = program.Made;
  asked.Export.MotionVectors = true;
  const bool fitMade = !settings::FindConflict(asked).has_value();
  Choose(TMenu::cFileExport);
  EXPECT_EQ(Enabled(dialog.ExportMotionCheck), fitMade);
  EXPECT_FALSE(Enabled(dialog.ExportMotionStepsRadio)) << "the ocean has no whole steps";
  EXPECT_EQ(dialog.Wanted().Export.MotionVectors, fitMade);
  EXPECT_EQ(dialog.Wanted().Export.MotionVectorKind, MotionKind::kFit);
  EXPECT_TRUE(Enabled(dialog.ExportButton)) << "nothing refused is chosen";
  Click(dialog.ExportCancelButton);
}

// An ocean file as the command-line tool would read it.
TextureSettings OceanFile() {
  TextureSettings file;
  file.Pipeline.Water.Width = 24;
  file.Pipeline.Water.Height = 16;
  file.Pipeline.Water.Frames = 6;
  file.Pipeline.Model = WaterModel::kOcean;
  file.Pipeline.Ocean.Patch = 60;
  file.Pipeline.Ocean.Wind = 7.5;
  file.Pipeline.Ocean.Cutoff = 0.25;
  file.Pipeline.Draw.Mode = DrawMode::kNormalMap;
  file.Seed = 98765;
  return file;
}

// Loaded in sight or hidden, the panel shows the ocean and its values and
// makes the file's texture (hidden: once it opens).
TEST_F(WerkbankOceanTest, ALoadedOceanFileShowsWholeInSightAndHidden) {
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "in sight" : "hidden");
    ScriptedToolkit kit;
    Program fresh{kit, gui::GermanTranslation()};
    TMain main{fresh};
    auto pump = [&] {
      while (kit.HasPendingEvents()) main.RunOnce();
    };
    auto await = [&] {
      fresh.Werkbank->Recompute().WaitIdle();
      kit.AwaitWorker(0);
      pump();
    };
    const TextureSettings file = OceanFile();
    TempDir dir;
    const std::string path = dir / "sea.json";
    ASSERT_TRUE(settings::WriteSettingsFile(path, file));
    if (shown) {
      kit.ChooseMenu(TMenu::cViewWerkbank);
      pump();
      await();
    }
    kit.ScriptFileAnswer(path);
    kit.ChooseMenu(TMenu::cFileLoadSettings);
    pump();
    TWerkbank& bench = *fresh.Werkbank;
    EXPECT_EQ(kit.State(bench.OceanRadio).Checked, 1);
    EXPECT_EQ(kit.State(bench.WavesRadio).Checked, 0);
    EXPECT_TRUE(kit.State(bench.OceanPanel).Shown);
    EXPECT_FALSE(kit.State(bench.WavesPanel).Shown);
    EXPECT_EQ(kit.GetText(bench.OceanPatchField), "60.0");
    EXPECT_EQ(kit.GetText(bench.OceanWindField), "7.5");
    EXPECT_EQ(kit.GetText(bench.OceanCutoffField), "0.25");
    if (!shown) {
      EXPECT_FALSE(kit.State(bench.Dock).Shown);
      EXPECT_EQ(fresh.CurrentTexture, nullptr) << "made when the panel opens";
      kit.ChooseMenu(TMenu::cViewWerkbank);
      pump();
    }
    await();
    EXPECT_EQ(fresh.Made.Pipeline.Model, WaterModel::kOcean);
    EXPECT_TRUE(fresh.Made.Pipeline.Ocean == file.Pipeline.Ocean);
    ASSERT_NE(fresh.CurrentTexture, nullptr);
    EXPECT_TRUE(SamePixels(*fresh.CurrentTexture->Image, *EngineTexture(file.Pipeline, 98765)->Image));
  }
}

}  // namespace
}  // namespace vundral::ui
