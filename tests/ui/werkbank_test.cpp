// The Werkbank on the scripted toolkit: opening, the settle clock, the stages
// a change runs, the seed, undo, the menu states and what is remembered.
#include "ui/werkbank.h"

#include <gtest/gtest.h>

#include "core/available_memory.h"
#include "engine/random_source.h"
#include "export/settings_file.h"
#include "tests/ui/werkbank_fixture.h"
#include "ui/settings_export.h"

namespace vundral::ui {
namespace {

class WerkbankTest : public WerkbankUiTest {};

// The texture the dialogs make with their defaults from a fresh random
// source, drawn in the Textur mode.
std::unique_ptr<TWaterTexture> FirstDialogTexture() {
  RandomSource fresh;
  auto made = TWaterTexture::Create(WaterParameters{}, fresh, ExecutionContext{});
  EXPECT_TRUE(made.Ok());
  std::unique_ptr<TWaterTexture> t = std::move(made).Value();
  EXPECT_TRUE(t->RenderHeightmap(ExecutionContext{}));
  EXPECT_TRUE(ApplyBlur(*t, BlurKind::kNone, 4, ExecutionContext{}));
  EXPECT_TRUE(ApplyDraw(*t, DrawSettings{}, nullptr, ExecutionContext{}));
  return t;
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

TEST_F(WerkbankTest, OpeningOnAFreshStartDrawsTheFirstTextureOfTheDialogsWithoutADialog) {
  EXPECT_FALSE(Shown(Bench().Dock));
  EXPECT_FALSE(Enabled(program.MenuItemSaveStrip));
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  EXPECT_TRUE(Shown(Bench().Dock));
  EXPECT_EQ(tk.ButtonState(program.MenuItemWerkbank), 1);
  EXPECT_EQ(tk.State(program.MenuItemWerkbank).Shortcut, "F9");
  for (gui::Gadget dialog : {Water().WaterWindow, Blur().BlurWindow, Draw().DrawWindow}) EXPECT_FALSE(Shown(dialog));

  ASSERT_NE(program.CurrentTexture, nullptr);
  ASSERT_NE(program.CurrentTexture->Image, nullptr);
  EXPECT_TRUE(SamePixels(*program.CurrentTexture->Image, *FirstDialogTexture()->Image));
  EXPECT_EQ(program.Made.Seed, RandomSource::kInitialState);
  EXPECT_EQ(tk.GetText(Bench().SeedField), "4660");
  EXPECT_EQ(tk.GetText(Bench().WidthField), "128");
  EXPECT_EQ(tk.GetText(Bench().SpeedMaxField), "2.00");
  // What is drawn can be saved and exported, and the dialogs can take it on.
  for (gui::Gadget item : {program.MenuItemSaveFrames, program.MenuItemSaveStrip, program.MenuItemExport,
                           program.MenuItemBlur, program.MenuItemDraw}) {
    EXPECT_TRUE(tk.IsChoosable(item)) << tk.State(item).Text;
  }
}

TEST_F(WerkbankTest, EachChangeRunsOnlyTheStagesFromTheOneItChangedAndHeldSeedKeepsTheWaves) {
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  const std::vector<TWave> waves = program.CurrentTexture->Wave;
  struct Case {
    const char* What;
    gui::Gadget TWerkbank::*Field;
    const char* Text;
    LiveStage From;
  };
  const Case cases[] = {
      {"shading", &TWerkbank::StrengthField, "0.5", LiveStage::kShading},
      {"filter radius without a filter", &TWerkbank::RadiusField, "6", LiveStage::kShading},
      {"light", &TWerkbank::LightXField, "-0.3", LiveStage::kShading},
      {"frames", &TWerkbank::FramesField, "4", LiveStage::kWater},
      {"intensity", &TWerkbank::IntensityField, "3", LiveStage::kShading},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const int before = Bench().Published();
    ASSERT_NO_FATAL_FAILURE(Edit(Bench().*c.Field, c.Text));
    EXPECT_EQ(Bench().Published(), before + 1);
    EXPECT_EQ(Bench().LastStage(), c.From);
  }
  // A filter chosen refilters; the frame count changed the heights only.
  Click(Bench().BlurGaussRadio);
  PassSettleTime();
  ASSERT_NO_FATAL_FAILURE(AwaitResult());
  EXPECT_EQ(Bench().LastStage(), LiveStage::kFilter);
  EXPECT_EQ(program.Made.Pipeline.Blur, BlurKind::kGauss);
  EXPECT_EQ(program.Made.Pipeline.Radius, 6);

  const TWaterTexture& now = *program.CurrentTexture;
  EXPECT_EQ(now.Frames, 4);
  ASSERT_EQ(now.Wave.size(), waves.size());
  for (std::size_t i = 0; i < waves.size(); ++i) {
    EXPECT_EQ(now.Wave[i].PosX, waves[i].PosX);
    EXPECT_EQ(now.Wave[i].PosY, waves[i].PosY);
    EXPECT_EQ(now.Wave[i].Offset, waves[i].Offset);
    EXPECT_EQ(now.Wave[i].Size, waves[i].Size);
    EXPECT_EQ(now.Wave[i].Direction, waves[i].Direction);
    EXPECT_EQ(now.Wave[i].Speed, waves[i].Speed);
  }
}

// Kaustik is a shading like the others: choosing it and changing its values
// reshades the kept heights into exactly the engine's caustics.
TEST_F(WerkbankTest, CausticsAreAModeWithTheirOwnLiveValues) {
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  Click(Bench().CausticsRadio);
  PassSettleTime();
  ASSERT_NO_FATAL_FAILURE(AwaitResult());
  EXPECT_EQ(Bench().LastStage(), LiveStage::kShading);
  ASSERT_NO_FATAL_FAILURE(Edit(Bench().CausticPhotonsField, "2"));
  ASSERT_NO_FATAL_FAILURE(Edit(Bench().CausticDepthField, "20"));
  EXPECT_EQ(Bench().LastStage(), LiveStage::kShading);
  EXPECT_EQ(program.Made.Pipeline.Draw.Mode, DrawMode::kCaustics);

  DrawSettings caustics;
  caustics.Mode = DrawMode::kCaustics;
  caustics.CausticPhotons = 2;
  caustics.CausticDepth = 20;
  auto expected = FirstDialogTexture();
  ASSERT_TRUE(ApplyDraw(*expected, caustics, nullptr, ExecutionContext{}));
  ASSERT_NE(program.CurrentTexture->Image, nullptr);
  EXPECT_TRUE(SamePixels(*program.CurrentTexture->Image, *expected->Image));
}

TEST_F(WerkbankTest, AChangeWaitsForTheSettleTimeAndKeystrokesMakeOneUndoStep) {
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  const int before = Bench().Published();
  Type(Bench().WavesField, "2");
  tk.AdvanceClock(100);
  Type(Bench().WavesField, "20");
  tk.AdvanceClock(TWerkbank::cSettleMs - 1);
  tk.Tick(shell.Timer);
  Pump();
  EXPECT_FALSE(Bench().Recompute().Busy()) << "started before the settle time";
  EXPECT_EQ(Bench().Published(), before);
  PassSettleTime();
  ASSERT_NO_FATAL_FAILURE(AwaitResult());
  EXPECT_EQ(program.CurrentTexture->Waves, 20);

  // One step back is the state before both keystrokes.
  Choose(TMenu::cViewUndo);
  ASSERT_NO_FATAL_FAILURE(AwaitResult());
  EXPECT_EQ(program.CurrentTexture->Waves, 50);
  EXPECT_EQ(tk.GetText(Bench().WavesField), "50");
  EXPECT_FALSE(tk.IsChoosable(program.MenuItemUndo));
  Choose(TMenu::cViewRedo);
  ASSERT_NO_FATAL_FAILURE(AwaitResult());
  EXPECT_EQ(program.CurrentTexture->Waves, 20);
}

TEST_F(WerkbankTest, UndoBringsBackTheWholeSetSeedIncluded) {
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  const LiveValues first = Bench().Values();
  auto firstImage = FirstDialogTexture();
  Click(Bench().RerollButton);
  PassSettleTime();
  ASSERT_NO_FATAL_FAILURE(AwaitResult());
  ASSERT_NO_FATAL_FAILURE(Edit(Bench().SizeMaxField, "90"));
  Click(Bench().NormalMapRadio);
  PassSettleTime();
  ASSERT_NO_FATAL_FAILURE(AwaitResult());
  EXPECT_NE(program.Made.Seed, first.Seed);
  EXPECT_EQ(program.Made.Pipeline.Draw.Mode, DrawMode::kNormalMap);

  for (int i = 0; i < 3; ++i) {
    Choose(TMenu::cViewUndo);
    ASSERT_NO_FATAL_FAILURE(AwaitResult());
  }
  EXPECT_TRUE(Bench().Values() == first);
  EXPECT_EQ(program.Made.Seed, first.Seed);
  EXPECT_TRUE(SamePixels(*program.CurrentTexture->Image, *firstImage->Image));
  EXPECT_EQ(tk.ButtonState(Bench().TextureRadio), 1);
  EXPECT_EQ(tk.ButtonState(Bench().NormalMapRadio), 0);
}

TEST_F(WerkbankTest, WithoutHoldingTheSeedAWaterChangeDrawsNewWaves) {
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  const std::int32_t seed = Bench().Values().Seed;
  Click(Bench().HoldSeedBox);
  EXPECT_EQ(tk.ButtonState(Bench().HoldSeedBox), 0);
  ASSERT_NO_FATAL_FAILURE(Edit(Bench().FramesField, "4"));
  EXPECT_NE(Bench().Values().Seed, seed);
  EXPECT_EQ(program.Made.Seed, Bench().Values().Seed);
  EXPECT_EQ(tk.GetText(Bench().SeedField), std::to_string(Bench().Values().Seed));
  // A shading change keeps the waves, held or not.
  const std::int32_t drawn = Bench().Values().Seed;
  ASSERT_NO_FATAL_FAILURE(Edit(Bench().StrengthField, "0.7"));
  EXPECT_EQ(Bench().Values().Seed, drawn);
  EXPECT_EQ(Bench().LastStage(), LiveStage::kShading);
}

TEST_F(WerkbankTest, TextThatIsNotAValueChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  const LiveValues before = Bench().Values();
  for (const char* text : {"abc", "", "5000", "1.5", "-2"}) {
    SCOPED_TRACE(text);
    Type(Bench().WidthField, text);
    PassSettleTime();
    EXPECT_EQ(tk.GetText(Bench().WidthField), text) << "never replaced";
    EXPECT_FALSE(tk.NumberValue(Bench().WidthField).has_value());
    EXPECT_FALSE(Bench().Recompute().Busy());
  }
  EXPECT_TRUE(Bench().Values() == before);
  // The ranges come from the parameter table and show in the tooltip.
  EXPECT_EQ(tk.State(Bench().WidthField).Number.Max, 4096);
  EXPECT_EQ(tk.State(Bench().WidthField).Number.ToolTip, "1 bis 4096 Texel");
  EXPECT_EQ(tk.State(Bench().SpeedMinField).Number.ToolTip, "0,00 bis 100,00 Texel pro Frame");
}

TEST_F(WerkbankTest, TheRecomputeShowsItsProgressOnThePanelsBarAndANewOneStartsItAtZero) {
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  const std::vector<double>& bar = tk.State(Bench().Progress).ProgressHistory;
  Type(Bench().WidthField, "48");
  tk.AdvanceClock(TWerkbank::cSettleMs);
  tk.Tick(shell.Timer);
  RunAllButTheJobs();
  ASSERT_FALSE(bar.empty());
  EXPECT_EQ(bar.back(), 0.0) << "a started job";
  // Done, its result not taken yet: a tick shows how far it came.
  Bench().Recompute().WaitIdle();
  tk.Tick(shell.Timer);
  RunAllButTheJobs();
  EXPECT_GT(bar.back(), 0.0);
  EXPECT_LE(bar.back(), 1.0);
  // A newer job starts from zero, not from where the last one ended.
  Bench().Recompute().HoldJobs(true);
  Type(Bench().WidthField, "40");
  PassSettleTime();
  tk.Tick(shell.Timer);
  Pump();
  EXPECT_EQ(bar.back(), 0.0);
  EXPECT_EQ(Bench().Recompute().Progress().Fraction(), 0.0);
  Bench().Recompute().HoldJobs(false);
  ASSERT_NO_FATAL_FAILURE(AwaitResult());
  tk.Tick(shell.Timer);
  Pump();
  EXPECT_EQ(bar.back(), -1.0) << "hidden once the result is taken";
  EXPECT_EQ(program.CurrentTexture->Width, 40);
}

TEST_F(WerkbankTest, ADialogHoldsTheWerkbankAndWhatItFinishesShowsInThePanel) {
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  Choose(TMenu::cSettingsWater);
  EXPECT_FALSE(tk.IsChoosable(program.MenuItemWerkbank));
  EXPECT_FALSE(Enabled(Bench().Dock));
  FillWaterAndGoOn(32, 16, 3);
  BlurWith(Blur().BlurAverageRadio);
  DrawWith(Draw().DrawHeightmapRadio);
  EXPECT_TRUE(Enabled(Bench().Dock));
  EXPECT_TRUE(tk.IsChoosable(program.MenuItemWerkbank));
  EXPECT_EQ(tk.GetText(Bench().WidthField), "32");
  EXPECT_EQ(tk.GetText(Bench().FramesField), "3");
  EXPECT_EQ(tk.ButtonState(Bench().BlurAverageRadio), 1);
  EXPECT_EQ(tk.ButtonState(Bench().HeightmapRadio), 1);
  EXPECT_EQ(Bench().Values().Seed, program.Made.Seed);
  // The dialogs' texture is one undo step.
  Choose(TMenu::cViewUndo);
  ASSERT_NO_FATAL_FAILURE(AwaitResult());
  EXPECT_EQ(program.CurrentTexture->Width, 128);
}

TEST_F(WerkbankTest, TheFirstChangesAfterTheDialogsGoOnFromTheirHeights) {
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  Choose(TMenu::cSettingsWater);
  FillWaterAndGoOn(32, 16, 3);
  BlurWith(Blur().BlurAverageRadio);
  DrawWith(Draw().DrawHeightmapRadio);
  Pump();
  const std::shared_ptr<const HeightField> dialogsHeights = program.CurrentTexture->Frame[1].Heightmap;
  ASSERT_NE(dialogsHeights, nullptr);
  struct Case {
    const char* What;
    gui::Gadget TWerkbank::*Field;
    const char* Text;
    LiveStage From;
    bool SameHeights;
  };
  const Case cases[] = {
      {"shading", &TWerkbank::StrengthField, "0.5", LiveStage::kShading, true},
      {"filter", &TWerkbank::RadiusField, "2", LiveStage::kFilter, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_NO_FATAL_FAILURE(Edit(Bench().*c.Field, c.Text));
    EXPECT_EQ(Bench().LastStage(), c.From);
    EXPECT_EQ(program.CurrentTexture->Frame[1].Heightmap == dialogsHeights, c.SameHeights);
    // What the same values make from nothing.
    LiveRecompute fresh([](int) {});
    const LiveValues v = Bench().Values();
    fresh.Start(v, nullptr, nullptr);
    fresh.WaitIdle();
    std::optional<LiveRecompute::Result> whole = fresh.Take();
    ASSERT_TRUE(whole.has_value() && whole->Outcome.Ok());
    EXPECT_TRUE(SamePixels(*program.CurrentTexture->Image, *whole->Texture->Image));
  }
}

// A filter or water job releases the heights on screen as it starts: the
// preview plays the image meanwhile, what reads the heights waits, and a job
// that fails has them made again from the values on screen, so that the
// dialogs and the export never find them missing. A newer change cancelling
// the job goes on as usual.
TEST_F(WerkbankTest, WhileAJobRemakesTheHeightsOnScreenWhatReadsThemWaitsAndAFailedJobHasThemMadeAgain) {
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  Click(Bench().BlurGaussRadio);
  ASSERT_NO_FATAL_FAILURE(Edit(Bench().RadiusField, "2"));
  struct Case {
    const char* What;
    gui::Gadget TWerkbank::*Field;
    const char* Text;
    bool Fails;  // else a newer water change cancels it
  };
  const Case cases[] = {
      {"a new filter that fails", &TWerkbank::RadiusField, "3", true},
      {"new waves that fail", &TWerkbank::WavesField, "40", true},
      {"new waves cancelled by newer ones", &TWerkbank::WavesField, "45", false},
  };
  const gui::Gadget readers[] = {program.MenuItemBlur, program.MenuItemDraw, program.MenuItemExport};
  // The values the texture on screen was made with.
  auto onScreen = [this] {
    LiveValues v;
    v.Pipeline = program.Made.Pipeline;
    v.Seed = program.Made.Seed.value_or(0);
    return v;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const LiveValues before = onScreen();
    Bench().Recompute().HoldJobs(true);
    Type(Bench().*c.Field, c.Text);
    PassSettleTime();
    ASSERT_TRUE(Bench().Recompute().Busy());
    EXPECT_TRUE(Bench().HeightsGone());
    ASSERT_NE(program.CurrentTexture, nullptr);
    EXPECT_NE(program.CurrentTexture->Image, nullptr) << "the preview plays on";
    for (const TFrame& f : program.CurrentTexture->Frame) {
      EXPECT_EQ(f.Heightmap, nullptr);
      EXPECT_EQ(f.Certificate, nullptr);
    }
    for (gui::Gadget g : readers) EXPECT_FALSE(Enabled(g));
    EXPECT_TRUE(Enabled(program.MenuItemSaveStrip)) << "the strip is the image alone";
    EXPECT_TRUE(Enabled(program.Commands.ItemOf(TMenu::cSettingsWater))) << "it makes heights of its own";
    if (c.Fails) {
      // Refused by the worker's memory check, after the heights went.
      SetAvailableMemoryForTesting(1024);
    } else {
      Type(Bench().WavesField, "47");
      PassSettleTime();
    }
    Bench().Recompute().HoldJobs(false);
    Bench().Recompute().WaitIdle();
    SetAvailableMemoryForTesting(std::nullopt);
    tk.AwaitWorker(0);
    Pump();
    ASSERT_NO_FATAL_FAILURE(AwaitResult());

    // Back: the values on screen before a failed job, the newer ones after
    // a cancelled one; heights and image as the same values make them from
    // nothing.
    const LiveValues expected = c.Fails ? before : Bench().Values();
    EXPECT_FALSE(Bench().HeightsGone());
    EXPECT_TRUE(onScreen() == expected);
    LiveRecompute fresh([](int) {});
    fresh.Start(expected, nullptr, nullptr);
    fresh.WaitIdle();
    std::optional<LiveRecompute::Result> whole = fresh.Take();
    ASSERT_TRUE(whole.has_value() && whole->Outcome.Ok());
    const TWaterTexture& shown = *program.CurrentTexture;
    ASSERT_EQ(shown.Frame.size(), whole->Texture->Frame.size());
    for (std::size_t i = 0; i < shown.Frame.size(); ++i) {
      ASSERT_NE(shown.Frame[i].RawData, nullptr);
      ASSERT_NE(shown.Frame[i].Heightmap, nullptr);
      EXPECT_TRUE(*shown.Frame[i].Heightmap == *whole->Texture->Frame[i].Heightmap);
    }
    EXPECT_TRUE(SamePixels(*shown.Image, *whole->Texture->Image));
    for (gui::Gadget g : readers) EXPECT_TRUE(Enabled(g));
  }
  // The dialogs go on from the heights brought back.
  Choose(TMenu::cSettingsDraw);
  DrawWith(Draw().DrawHeightmapRadio);
  ASSERT_NE(program.CurrentTexture->Image, nullptr);
  EXPECT_EQ(program.Made.Pipeline.Draw.Mode, DrawMode::kHeightmap);
  EXPECT_TRUE(Enabled(program.MenuItemExport));
}

// An export in the background reads the heights on screen: a filter change
// meanwhile keeps them until it has finished, and releases them then if its
// job still runs.
TEST_F(WerkbankTest, AChangeDuringAnExportReleasesTheHeightsOnlyOnceTheExportHasFinished) {
  TempDir dir;
  CreateTexture(64, 64, 4, 12);
  BlurWith(Blur().BlurNoneRadio);
  DrawWith(Draw().DrawNormalMapRadio);
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  Choose(TMenu::cFileExport);
  Click(program.ExportDialog->ExportWebpRadio);
  tk.ScriptFileAnswer(dir / "sea.png");
  tk.Click(program.ExportDialog->ExportButton);
  // Events up to the export's end, which is left waiting.
  auto handleAllButTheJobs = [this] {
    while (tk.PendingEvents() > tk.RunningJobs()) shell.RunOnce();
  };
  handleAllButTheJobs();
  ASSERT_TRUE(program.JobRunning());
  Bench().Recompute().HoldJobs(true);
  tk.Click(Bench().BlurGaussRadio);
  handleAllButTheJobs();
  tk.AdvanceClock(TWerkbank::cSettleMs);
  tk.Tick(shell.Timer);
  handleAllButTheJobs();
  ASSERT_TRUE(Bench().Recompute().Busy());
  EXPECT_FALSE(Bench().HeightsGone()) << "the export reads them";
  for (const TFrame& f : program.CurrentTexture->Frame) EXPECT_NE(f.Heightmap, nullptr);

  Pump();  // the export's end
  ASSERT_FALSE(program.JobRunning());
  EXPECT_TRUE(Bench().HeightsGone()) << "released once the export has finished";
  Bench().Recompute().HoldJobs(false);
  ASSERT_NO_FATAL_FAILURE(AwaitResult());
  EXPECT_FALSE(Bench().HeightsGone());
  EXPECT_EQ(Bench().LastStage(), LiveStage::kFilter);
  EXPECT_EQ(program.Made.Pipeline.Blur, BlurKind::kGauss);
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"sea.json", "sea.png", "sea.webp"}));
}

// A result that comes while an export runs waits until the export has
// ended: the export writes the texture it read, and the result is shown
// after it.
TEST_F(WerkbankTest, AResultThatComesDuringAnExportIsShownOnceTheExportHasEnded) {
  TempDir dir;
  CreateTexture(48, 48, 4, 8);
  BlurWith(Blur().BlurNoneRadio);
  DrawWith(Draw().DrawNormalMapRadio);
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  const TWaterTexture* before = program.CurrentTexture.get();
  const int published = Bench().Published();
  const double strength = program.Made.Pipeline.Draw.Strength;
  ASSERT_NE(strength, 0.5);
  Choose(TMenu::cFileExport);
  tk.ScriptFileAnswer(dir / "sea.png");
  tk.HoldJobs();
  tk.Click(program.ExportDialog->ExportButton);
  RunAllButTheJobs();
  ASSERT_TRUE(program.JobRunning());
  // The export waits; the recompute of a reshade runs beside it.
  tk.RunNewJobs();
  tk.Type(Bench().StrengthField, "0.5");
  RunAllButTheJobs();
  tk.AdvanceClock(TWerkbank::cSettleMs);
  tk.Tick(shell.Timer);
  RunAllButTheJobs();
  ASSERT_EQ(tk.RunningJobs(), 2u);
  Bench().Recompute().WaitIdle();
  while (tk.RunningJobs() == 2) shell.RunOnce();  // the recompute's end
  RunAllButTheJobs();
  EXPECT_TRUE(program.JobRunning());
  EXPECT_EQ(program.CurrentTexture.get(), before) << "the export reads it";
  EXPECT_EQ(program.InterimFrame, nullptr) << "nor is the first frame shown";
  EXPECT_EQ(Bench().Published(), published);
  EXPECT_TRUE(Bench().Working()) << "the result waits";

  tk.ReleaseJobs();
  Pump();
  EXPECT_FALSE(program.JobRunning());
  EXPECT_FALSE(Bench().Working());
  EXPECT_EQ(Bench().Published(), published + 1);
  EXPECT_NE(program.CurrentTexture.get(), before);
  EXPECT_EQ(program.Made.Pipeline.Draw.Strength, 0.5);
  TextureSettings written;
  ASSERT_TRUE(settings::ReadSettingsFile(dir / "sea.json", written).Ok());
  EXPECT_EQ(written.Pipeline.Draw.Strength, strength) << "what the export read";
}

// A reshade's first frame, shown before the others are done, is exactly the
// frame the whole result has at that place, in every mode.
TEST(LiveRecomputeTest, TheFirstFrameOfAReshadeIsThatFrameOfTheWholeResult) {
  LiveRecompute live([](int) {});
  LiveValues values;
  values.Pipeline.Water = WaterParameters{40, 24, 6, 12, 4, 20, 1.0, 2.0, 0, 360};
  values.Pipeline.Blur = BlurKind::kGauss;
  values.Pipeline.Radius = 2;
  values.Pipeline.Draw.Mode = DrawMode::kNormalMap;
  values.Seed = 77;
  auto run = [&](int shownFrame) {
    live.SetShownFrame(shownFrame);
    auto water = WaterStage::Make(WaterInputsOf(values.Pipeline, values.Seed), ExecutionContext{});
    EXPECT_TRUE(water.Ok());
    live.Start(values, std::move(water).Value(), nullptr);
    live.WaitIdle();
  };
  run(3);
  std::optional<LiveRecompute::FirstFrame> ahead = live.TakeFirstFrame();
  ASSERT_TRUE(live.Take().has_value());
  ASSERT_TRUE(ahead.has_value()) << "new waves: the shown frame ahead of the others";
  EXPECT_EQ(ahead->Frame, 3);
  EXPECT_FALSE(ahead->Exact) << "shaded with its own ranges, until the whole replaces it";

  struct Case {
    const char* What;
    DrawSettings Draw;
    int Frame;
  };
  const Case cases[] = {
      {"lit texture", DrawSettings{DrawMode::kTexture, 0.7, -0.3, 0.5, 3.0, 0xFF102030u, 0xFFFFEEDDu}, 4},
      {"normal map", DrawSettings{DrawMode::kNormalMap, 0.4}, 5},
      {"heightmap", DrawSettings{DrawMode::kHeightmap, 0.9}, 0},
      {"back to the lit texture after the heightmap", DrawSettings{DrawMode::kTexture, 1.0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    values.Pipeline.Draw = c.Draw;
    run(c.Frame);
    std::optional<LiveRecompute::FirstFrame> first = live.TakeFirstFrame();
    std::optional<LiveRecompute::Result> whole = live.Take();
    ASSERT_TRUE(whole.has_value());
    ASSERT_TRUE(whole->Outcome.Ok());
    EXPECT_EQ(whole->From, LiveStage::kShading);
    // The filtered heights carry their largest slope whatever mode drew
    // them last, so every reshade has its first frame.
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->Exact);
    EXPECT_EQ(first->Frame, c.Frame);
    ASSERT_EQ(first->Image->Frames(), 1);
    const TImage& all = *whole->Texture->Image;
    bool same = true;
    for (int y = 0; y < all.Height(); ++y) {
      for (int x = 0; x < all.Width(); ++x) {
        same = same && first->Image->Frame(0).ReadPixel(x, y) == all.Frame(c.Frame).ReadPixel(x, y);
      }
    }
    EXPECT_TRUE(same);
  }
}

TEST(WerkbankMemory, TheShownPanelAndTheWindowSizeComeBackAtTheNextStart) {
  testing::ScriptedToolkit tk;
  {
    Program program{tk, gui::GermanTranslation()};
    TMain shell{program};
    EXPECT_FALSE(tk.IsShown(program.Werkbank->Dock)) << "the first start looks as it always did";
    EXPECT_EQ(tk.ClientSize(program.MainWindow), (gui::Size{300, 200}));
    tk.ChooseMenu(TMenu::cViewWerkbank);
    tk.ResizeWindow(program.MainWindow, 420, 330);
    while (tk.HasPendingEvents()) shell.RunOnce();
    ASSERT_TRUE(tk.AwaitWorker());
    while (tk.HasPendingEvents()) shell.RunOnce();
  }
  testing::ScriptedToolkit next;
  next.StoredSettings() = tk.StoredSettings();
  Program program{next, gui::GermanTranslation()};
  TMain shell{program};
  EXPECT_TRUE(next.IsShown(program.Werkbank->Dock));
  EXPECT_EQ(next.ButtonState(program.MenuItemWerkbank), 1);
  EXPECT_EQ(next.ClientSize(program.MainWindow), (gui::Size{420, 330}));
}

}  // namespace
}  // namespace vundral::ui
