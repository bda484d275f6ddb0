// The document: every command tells each observer once what it changed, the
// value history steps back and forth, and after every command that leaves a
// picture, Made is what makes that picture again from nothing, as the
// command-line tool makes it from the settings file the export writes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/execution_context.h"
#include "engine/pipeline.h"
#include "engine/stages.h"
#include "export/settings_file.h"
#include "tests/ui/ui_fixture.h"
#include "ui/document.h"

namespace vundral::ui {
namespace {

// One water setting that every test here starts from. ValuesWith changes only its wave count, so
// the live values in these tests differ just by Waves, seed and whatever a test sets on the
// pipeline afterwards.
const WaterParameters kWater{8, 8, 2, 3, 2, 4, 0.5, 1.5, 0, 180};

// The water dialog's step: waves drawn from random, their raw heights.
std::unique_ptr<TWaterTexture> Waves(RandomSource& random) {
  // Create draws from random by reference, so the caller's source moves on. The observer test
  // relies on this when it expects doc.Random() to equal the source after WaterMade.
  auto created = TWaterTexture::Create(kWater, random, ExecutionContext{});
  EXPECT_TRUE(created.Ok());
  std::unique_ptr<TWaterTexture> texture = std::move(created).Value();
  // A failure here is only recorded by EXPECT. The texture is still returned, so a broken step
  // shows up as a failed expectation rather than a crash in the helper.
  EXPECT_TRUE(texture->RenderHeightmap(ExecutionContext{}).Ok());
  return texture;
}

// The blur and draw dialogs' steps: a copy sharing the fields, changed.
std::unique_ptr<TWaterTexture> Filtered(const TWaterTexture& from, BlurKind kind, int radius) {
  // The copy is made from a const source. The document's texture stays as it was until the
  // document is handed the copy by HeightsFiltered or Drawn.
  auto copy = from.SharingFields();
  EXPECT_TRUE(copy.Ok());
  EXPECT_TRUE(ApplyBlur(*copy.Value(), kind, radius, ExecutionContext{}).Ok());
  return std::move(copy).Value();
}

std::unique_ptr<TWaterTexture> Shaded(const TWaterTexture& from, const DrawSettings& draw) {
  auto copy = from.SharingFields();
  EXPECT_TRUE(copy.Ok());
  // No reference picture is passed, so only the modes drawn from the heights can be used with this
  // helper.
  EXPECT_TRUE(ApplyDraw(*copy.Value(), draw, nullptr, ExecutionContext{}).Ok());
  return std::move(copy).Value();
}

// What the command-line tool makes with --from the settings file the export
// writes of made: all stages from nothing.
std::unique_ptr<TWaterTexture> FromNothing(const TextureSettings& made) {
  // The settings go through the written text and back. Anything SettingsText leaves out, or
  // ReadSettingsText reads differently, would show up as a pixel difference in the Made test.
  TextureSettings read;
  const std::string text = settings::SettingsText(made);
  const Status parsed = settings::ReadSettingsText(text, read);
  EXPECT_TRUE(parsed.Ok()) << text;
  StageSettings settings;
  settings.Pipeline = read.Pipeline;
  // A file without a seed falls back to the initial state of RandomSource.
  settings.Seed = read.Seed.value_or(RandomSource::kInitialState);
  // Empty StageValues means no stage is reused, so every stage from the waves to the shading is
  // computed afresh.
  auto computed = RecomputeStages(settings, StageValues{}, RecomputeOptions{}, ExecutionContext{});
  EXPECT_TRUE(computed.Ok());
  // Returning null on failure lets each caller ASSERT_NE before dereferencing, instead of reading
  // a missing stage.
  if (!computed) return nullptr;
  auto texture = TextureOf(*computed.Value().Values.Shaded);
  EXPECT_TRUE(texture.Ok());
  return texture ? std::move(texture).Value() : nullptr;
}

bool SamePixels(const TImage& a, const TImage& b) {
  // Size and frame count are checked first. This keeps the pixel loops from reading past the end
  // of b when the two images differ in shape.
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Frames() != b.Frames()) return false;
  for (int f = 0; f < a.Frames(); ++f)
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.Frame(f).ReadPixel(x, y) != b.Frame(f).ReadPixel(x, y)) return false;
  return true;
}

// Only the pipeline and the seed are carried over. Those are the two fields FromNothing reads
// back.
TextureSettings SettingsOf(const LiveValues& v) {
  TextureSettings s;
  s.Pipeline = v.Pipeline;
  s.Seed = v.Seed;
  return s;
}

DrawSettings Shading(DrawMode mode, double strength = 1.0) {
  DrawSettings d;
  d.Mode = mode;
  d.Strength = strength;
  return d;
}

LiveValues ValuesWith(int waves, std::int32_t seed) {
  LiveValues v;
  v.Pipeline.Water = kWater;
  v.Pipeline.Water.Waves = waves;
  v.Seed = seed;
  return v;
}

class DocumentTest : public ::testing::Test {
 protected:
  DocumentTest() {
    // This first observer and the second one below record every notice. ExpectNotice compares both
    // logs.
    doc.Observe([this](Changes c) { first.push_back(c); });
    // A second observer sees the same notices, in the same number.
    doc.Observe([this](Changes c) { second.push_back(c); });
  }
  // Runs command and expects exactly one notice with these changes (none
  // for a command that did nothing).
  void ExpectNotice(const std::string& name, const std::function<void()>& command, std::optional<Changes> changes) {
    SCOPED_TRACE(name);
    // Both logs are cleared before the command runs, so only that command's notices are counted.
    first.clear();
    second.clear();
    command();
    // A nullopt case expects an empty log, meaning no notice at all. That is stricter than a
    // single notice carrying no flags.
    const std::vector<Changes> expected = changes ? std::vector<Changes>{*changes} : std::vector<Changes>{};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
  }

  Document doc;
  std::vector<Changes> first;
  std::vector<Changes> second;
};

// The cases run in order on one document, and each relies on the state the previous ones left. For
// example, "drawn the same again" reports only kTexture because the made settings did not change.
// "restored twice" reports nothing because the heights are already there. Undo and Redo add
// kValuesMoved to kHistory, while Settled and Rebased report kHistory alone.
TEST_F(DocumentTest, EveryCommandNotifiesEachObserverOnceWithWhatItChanged) {
  using namespace Change;
  RandomSource random;
  const DrawSettings heightmap = Shading(DrawMode::kHeightmap);
  const LiveValues live = ValuesWith(4, 1234);
  const std::unique_ptr<TWaterTexture> made = Waves(random);
  struct Case {
    const char* Name;
    std::function<void()> Command;
    std::optional<Changes> Changed;
  };
  const std::vector<Case> cases = {
      {"new waves", [&] { doc.WaterMade(Waves(random), 4660, random); }, kTexture | kRandom | kMade},
      {"waves drawn for nothing", [&] { doc.RandomDrawn(random); }, kRandom},
      {"no filter, in place", [&] { EXPECT_TRUE(doc.HeightsFiltered(BlurKind::kNone, 3).Ok()); }, kTexture | kFilter},
      {"a filtered copy",
       [&] { EXPECT_TRUE(doc.HeightsFiltered(BlurKind::kGauss, 2, Filtered(*doc.Texture(), BlurKind::kGauss, 2)).Ok()); },
       kTexture | kFilter},
      {"drawn", [&] { doc.Drawn(Shaded(*doc.Texture(), heightmap), heightmap, ""); }, kTexture | kMade},
      {"drawn the same again", [&] { doc.Drawn(Shaded(*doc.Texture(), heightmap), heightmap, ""); }, kTexture},
      {"a file loaded", [&] { doc.SettingsLoaded(SettingsOf(ValuesWith(3, 99))); }, kLoaded | kRandom},
      {"a picture loaded", [&] { doc.PictureLoaded(std::make_unique<TImage>(2, 2, 1), "p.png"); }, kPicture},
      {"the random state set", [&] { doc.RandomSet(7); }, kRandom},
      {"a new seed", [&] { doc.StepRandom(); }, kRandom},
      {"heights released", [&] { doc.HeightsReleased(true); }, kTexture},
      {"heights restored", [&] { doc.HeightsRestored(*made); }, kTexture},
      {"restored twice: nothing gone", [&] { doc.HeightsRestored(*made); }, std::nullopt},
      {"a live result", [&] { doc.LiveResult(live, FromNothing(SettingsOf(live))); },
       kTexture | kFilter | kLive | kMade},
      {"settled", [&] { doc.Settled(live); }, kHistory},
      {"settled the same again", [&] { doc.Settled(live); }, std::nullopt},
      {"rebased", [&] { doc.Rebased(ValuesWith(5, 1234)); }, kHistory},
      {"rebased the same", [&] { doc.Rebased(ValuesWith(5, 1234)); }, std::nullopt},
      {"undone", [&] { EXPECT_TRUE(doc.Undo()); }, kHistory | kValuesMoved},
      {"redone", [&] { EXPECT_TRUE(doc.Redo()); }, kHistory | kValuesMoved},
      {"nothing to redo", [&] { EXPECT_FALSE(doc.Redo()); }, std::nullopt},
  };
  // ExpectNotice wraps each case in SCOPED_TRACE, so a failing expectation names the case that
  // caused it.
  for (const Case& c : cases) ExpectNotice(c.Name, c.Command, c.Changed);
}

TEST_F(DocumentTest, ObserversSeeTheStateAlreadyChangedAndAnObserverGoneHearsNoMore) {
  std::vector<bool> textureSeen;
  // This observer reads doc.Texture() while it is being notified. Seeing true proves the texture
  // was stored before the notice went out. Observe returns the id that Unobserve takes.
  const int watching = doc.Observe([&](Changes) { textureSeen.push_back(doc.Texture() != nullptr); });
  RandomSource random;
  doc.WaterMade(Waves(random), 4660, random);
  EXPECT_EQ(textureSeen, std::vector<bool>{true});
  EXPECT_EQ(doc.Random(), random) << "the random source is where the waves left it";
  doc.Unobserve(watching);
  doc.RandomSet(5);
  EXPECT_EQ(textureSeen.size(), 1u);
  // The fixture's first observer was never removed, and it heard one notice from WaterMade and one
  // from RandomSet: 1 + 1 = 2.
  EXPECT_EQ(first.size(), 2u) << "the others still hear";
}

TEST_F(DocumentTest, UndoAndRedoWalkTheSettledValues) {
  const LiveValues a = ValuesWith(1, 10), b = ValuesWith(2, 10), c = ValuesWith(3, 10);
  // Rebased sets the values without adding a step. Settled(b) then adds the first step, and
  // settling b again adds none.
  doc.Rebased(a);
  EXPECT_FALSE(doc.History().CanUndo()) << "opening the panel is no step";
  doc.Settled(b);
  doc.Settled(b);
  EXPECT_EQ(doc.History().Steps(), 1u) << "equal values are no step";
  doc.Settled(c);
  // Two steps: a to b and b to c. Undoing twice therefore reaches a, and a third Undo returns
  // false with a still present.
  ASSERT_EQ(doc.History().Steps(), 2u);

  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Present(), b);
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Present(), a);
  EXPECT_FALSE(doc.Undo());
  EXPECT_EQ(doc.Present(), a);
  ASSERT_TRUE(doc.Redo());
  EXPECT_EQ(doc.Present(), b);
  EXPECT_TRUE(doc.History().CanRedo());

  // A new step after an undo drops what could be redone.
  doc.Settled(ValuesWith(4, 10));
  // The new step hangs off b, which Redo had restored. Undo therefore returns to b, not to c.
  EXPECT_FALSE(doc.History().CanRedo());
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Present(), b);
}

TEST_F(DocumentTest, MadeMakesThePictureOnScreenAgainAfterEveryCommand) {
  RandomSource random(777);
  // Builds a second texture purely from doc.Made(), going through the settings text, and requires
  // it to match the picture on screen pixel for pixel. This checks that Made records every value
  // the commands used.
  const auto expectMadeMakesIt = [&](const char* step) {
    SCOPED_TRACE(step);
    ASSERT_NE(doc.Texture(), nullptr);
    ASSERT_NE(doc.Texture()->Image, nullptr);
    const std::unique_ptr<TWaterTexture> again = FromNothing(doc.Made());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(SamePixels(*doc.Texture()->Image, *again->Image));
  };
  const DrawSettings normals = Shading(DrawMode::kNormalMap, 0.75);
  const DrawSettings heightmap = Shading(DrawMode::kHeightmap, 1.0);

  // The dialogs' road: water, filter, drawing.
  doc.WaterMade(Waves(random), 777, random);
  // The document is handed the already filtered copy, and it records the filter's kind and radius
  // for Made.
  ASSERT_TRUE(doc.HeightsFiltered(BlurKind::kAverage, 2, Filtered(*doc.Texture(), BlurKind::kAverage, 2)).Ok());
  doc.Drawn(Shaded(*doc.Texture(), normals), normals, "");
  expectMadeMakesIt("water, average filter, normal map");

  // Drawn again without a new filter; then the raw heights kept and drawn.
  doc.Drawn(Shaded(*doc.Texture(), heightmap), heightmap, "");
  expectMadeMakesIt("drawn again");
  const std::int32_t seed = doc.Random().State();
  doc.WaterMade(Waves(random), seed, random);
  // Without a copy, the kNone filter is applied to the document's own texture in place.
  ASSERT_TRUE(doc.HeightsFiltered(BlurKind::kNone, 4).Ok());
  doc.Drawn(Shaded(*doc.Texture(), heightmap), heightmap, "");
  expectMadeMakesIt("new waves from the state the last left, no filter");
  EXPECT_EQ(doc.Made().Seed, seed);

  // The Werkbank's result, then the dialogs again from it: the filter the
  // result was made with goes with their next drawing.
  LiveValues live = ValuesWith(5, 4242);
  live.Pipeline.Blur = BlurKind::kGauss;
  live.Pipeline.Radius = 3;
  live.Pipeline.Draw = normals;
  doc.LiveResult(live, FromNothing(SettingsOf(live)));
  expectMadeMakesIt("a live result");
  EXPECT_EQ(doc.HeightsBlur(), BlurKind::kGauss);
  EXPECT_EQ(doc.HeightsRadius(), 3);
  doc.Drawn(Shaded(*doc.Texture(), heightmap), heightmap, "");
  expectMadeMakesIt("the draw dialog after a live result");
}

TEST_F(DocumentTest, ReleasedHeightsComeBackOrGoWithTheTexture) {
  RandomSource random;
  const DrawSettings heightmap = Shading(DrawMode::kHeightmap);
  doc.WaterMade(Waves(random), 4660, random);
  ASSERT_TRUE(doc.HeightsFiltered(BlurKind::kNone, 4).Ok());
  doc.Drawn(Shaded(*doc.Texture(), heightmap), heightmap, "");
  RandomSource again;
  std::unique_ptr<TWaterTexture> made = Waves(again);
  // BlurNone gives made a Heightmap, which HeightsRestored can hand to the document.
  ASSERT_TRUE(made->BlurNone().Ok());

  doc.HeightsReleased(false);
  EXPECT_TRUE(doc.HeightsGone());
  EXPECT_EQ(doc.Texture()->Frame[0].Heightmap, nullptr);
  EXPECT_NE(doc.Texture()->Frame[0].RawData, nullptr) << "a new filter keeps the raw heights";
  doc.HeightsRestored(*made);
  EXPECT_FALSE(doc.HeightsGone());
  // Pointer equality: the document takes made's Heightmap itself, not a copy of it.
  EXPECT_EQ(doc.Texture()->Frame[0].Heightmap, made->Frame[0].Heightmap);

  doc.HeightsReleased(true);
  EXPECT_EQ(doc.Texture()->Frame[0].RawData, nullptr);
  // Drawing a fresh texture replaces the one whose heights were released, so HeightsGone turns
  // false again.
  doc.Drawn(Waves(again), heightmap, "");
  EXPECT_FALSE(doc.HeightsGone()) << "another texture has its heights";
}

// In the program: the views follow the document's commands at once, with
// no event in between.
class DocumentInProgramTest : public UiTest {};

TEST_F(DocumentInProgramTest, TheMenusFollowACommandWithoutAnEvent) {
  Pump();
  ASSERT_FALSE(Enabled(program.MenuItemSaveStrip));
  // The redraw count is taken before the command, so the check at the end sees exactly the one
  // repaint the command asked for.
  const int redraws = tk.State(program.MainWindow).RedrawCount;
  RandomSource random;
  std::unique_ptr<TWaterTexture> waves = Waves(random);
  ASSERT_TRUE(waves->BlurNone().Ok());
  const DrawSettings heightmap = Shading(DrawMode::kHeightmap);
  program.Doc.Drawn(Shaded(*waves, heightmap), heightmap, "");
  // No event is pending after the command. The menu states below were therefore set inside Drawn
  // itself, through the document's notice.
  EXPECT_FALSE(tk.HasPendingEvents());
  EXPECT_TRUE(Enabled(program.MenuItemSaveStrip));
  EXPECT_TRUE(Enabled(program.MenuItemDraw));
  EXPECT_EQ(tk.State(program.MainWindow).RedrawCount, redraws + 1) << "the preview asks for its paint";
}

TEST_F(DocumentInProgramTest, APictureLoadedAnywhereIsShownInTheDrawDialog) {
  ASSERT_FALSE(Enabled(Draw().DrawReferenceRadio));
  auto picture = std::make_unique<TImage>(3, 2, 1);
  // The pixel is written between LockFrame and UnlockFrame. Its colour is then looked for in the
  // dialog's preview.
  picture->LockFrame(0).WritePixel(2, 1, MakeArgb(255, 9, 8, 7));
  picture->UnlockFrame(0);
  program.Doc.PictureLoaded(std::move(picture), "elsewhere.png");
  EXPECT_TRUE(Enabled(Draw().DrawReferenceRadio));
  // The reference radio becomes selectable but is not chosen. The current drawing mode stays as it
  // was.
  EXPECT_EQ(tk.ButtonState(Draw().DrawReferenceRadio), 0) << "nothing selected";
  const std::optional<TPixmap>& shown = tk.State(Draw().DrawReferencePreview).PanelPixmap;
  ASSERT_TRUE(shown.has_value());
  ASSERT_EQ(shown->Width(), 3);
  EXPECT_EQ(shown->ReadPixel(2, 1), MakeArgb(255, 9, 8, 7));
  EXPECT_EQ(program.ReferencePath, "elsewhere.png");
}

TEST_F(DocumentInProgramTest, TheDialogsOpenWithTheValuesOfAWerkbankResult) {
  LiveValues live = ValuesWith(5, 4242);
  live.Pipeline.Blur = BlurKind::kAverage;
  live.Pipeline.Radius = 6;
  live.Pipeline.Draw = Shading(DrawMode::kNormalMap, 0.5);
  program.Doc.LiveResult(live, FromNothing(SettingsOf(live)));
  // Every dialog shows the live values: waves 5 from ValuesWith, the width from kWater, and the
  // Average blur with radius 6. The normal map radio is selected with strength 0.5.
  EXPECT_EQ(Water().WaterWavesField.Value, 5);
  EXPECT_EQ(Water().WaterWidthField.Value, kWater.Width);
  EXPECT_EQ(tk.ButtonState(Blur().BlurAverageRadio), 1);
  EXPECT_EQ(tk.ButtonState(Blur().BlurNoneRadio), 0);
  EXPECT_EQ(Blur().BlurRadiusField.Value, 6);
  EXPECT_EQ(tk.ButtonState(Draw().DrawNormalMapRadio), 1);
  EXPECT_DOUBLE_EQ(Draw().DrawNormalDeviationField.Value, 0.5);

  // The heights made again for the texture on screen are no new values.
  program.Doc.HeightsReleased(false);
  // The user's new blur choice is made between releasing and restoring the heights. The radius
  // field must still show 2 afterwards, so restoring does not push values back into the dialogs.
  Blur().SetChoice(BlurKind::kGauss, 2);
  RandomSource random;
  std::unique_ptr<TWaterTexture> made = Waves(random);
  program.Doc.HeightsRestored(*made);
  EXPECT_EQ(Blur().BlurRadiusField.Value, 2);
}

}  // namespace
}  // namespace vundral::ui
