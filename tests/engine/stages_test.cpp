// The stage values: which stage a change re-runs from, values recomputed from
// kept ones equal those made from nothing (and the model's steps, as the
// dialogs walk them), a failed recomputation leaves the kept values, and a
// texture made of the values carries the filter, certificates and ranges.
#include "engine/stages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "app/cli/error_text.h"
#include "engine/memory_budget.h"
#include "engine/shading.h"

namespace vundral {
namespace {

// Sparse waves on a field where radius 5 is filtered by the FFT method and
// radius 2 directly.
StageSettings Sparse() {
  StageSettings s;
  s.Pipeline.Water = WaterParameters{40, 32, 2, 2, 4, 6, 1.0, 2.0, 0, 360};
  s.Pipeline.Blur = BlurKind::kAverage;
  s.Pipeline.Radius = 5;
  s.Pipeline.Draw.Mode = DrawMode::kNormalMap;
  s.Seed = 77;
  return s;
}

// Runs RecomputeStages from kept, which by default is empty so every stage is made from nothing. A
// failure is recorded as a non-fatal expectation with its English text and gives empty values, so
// a caller's ASSERT_TRUE on Shaded stops the test. The stage the run began from is written to
// *from only on success.
StageValues Made(const StageSettings& s, const StageValues& kept = {}, Stage* from = nullptr) {
  auto made = RecomputeStages(s, kept, RecomputeOptions{}, ExecutionContext{});
  EXPECT_TRUE(made.Ok()) << EnglishText(made);
  if (!made) return {};
  if (from) *from = made.Value().From;
  return made.Value().Values;
}

// Frame count and size are compared first, so images of different shape never reach ReadPixel;
// then every pixel of every frame is compared, returning false at the first difference.
bool SameImage(const TImage& a, const TImage& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Frames() != b.Frames()) return false;
  for (int f = 0; f < a.Frames(); ++f)
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.Frame(f).ReadPixel(x, y) != b.Frame(f).ReadPixel(x, y)) return false;
  return true;
}

// Each case changes one setting of Sparse. FirstChangedStage must name the stage the case expects,
// a recomputation from the kept values must start there and reuse the kept values of earlier
// stages, and its image, filter method and largest deviation must equal those of a run from
// nothing.
TEST(Stages, AChangeReRunsFromItsStageAndGivesWhatTheSettingsMakeFromNothing) {
  struct Case {
    const char* What;
    std::function<void(StageSettings&)> Change;
    Stage From;
  };
  // "ocean values under the waves" expects kNone because the model stays the waves one, so the
  // ocean values are never read; "radius without a filter" re-runs the filter only because the
  // kind changes from kAverage to kNone.
  const Case cases[] = {
      {"nothing", [](StageSettings&) {}, Stage::kNone},
      {"seed", [](StageSettings& s) { s.Seed = 78; }, Stage::kWater},
      {"water value", [](StageSettings& s) { s.Pipeline.Water.WaveSizeMax = 8; }, Stage::kWater},
      {"filter radius to the direct method", [](StageSettings& s) { s.Pipeline.Radius = 2; }, Stage::kFilteredHeights},
      {"filter kind", [](StageSettings& s) { s.Pipeline.Blur = BlurKind::kGauss; }, Stage::kFilteredHeights},
      {"radius without a filter",
       [](StageSettings& s) {
         s.Pipeline.Blur = BlurKind::kNone;
         s.Pipeline.Radius = 9;
       },
       Stage::kFilteredHeights},
      {"water model", [](StageSettings& s) { s.Pipeline.Model = WaterModel::kOcean; }, Stage::kWater},
      {"ocean values under the waves", [](StageSettings& s) { s.Pipeline.Ocean.Wind = 5.0; }, Stage::kNone},
      {"strength", [](StageSettings& s) { s.Pipeline.Draw.Strength = 0.5; }, Stage::kShadedFrames},
      {"convention", [](StageSettings& s) { s.Pipeline.Draw.Normals = NormalConvention::kDirectX; },
       Stage::kShadedFrames},
      {"mode", [](StageSettings& s) { s.Pipeline.Draw.Mode = DrawMode::kTexture; }, Stage::kShadedFrames},
      {"caustics", [](StageSettings& s) { s.Pipeline.Draw.Mode = DrawMode::kCaustics; }, Stage::kShadedFrames},
  };
  // With no filter the radius takes no part in FilterInputs, so filter inputs that differ only in
  // radius compare equal and cannot by themselves start a re-run.
  EXPECT_EQ((FilterInputs{BlurKind::kNone, 3}), (FilterInputs{BlurKind::kNone, 9})) << "no filter reads no radius";
  const StageSettings before = Sparse();
  const StageValues kept = Made(before);
  ASSERT_TRUE(kept.Shaded);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    StageSettings after = before;
    c.Change(after);
    EXPECT_EQ(FirstChangedStage(after, kept), c.From);
    // Preset to kWater, which differs from the kNone of the "nothing" case, so that case passes
    // only if Made really wrote the stage.
    Stage from = Stage::kWater;
    const StageValues again = Made(after, kept, &from);
    ASSERT_TRUE(again.Shaded);
    EXPECT_EQ(from, c.From);
    // Stages later than the raw heights must keep the very Raw value the kept set holds, compared
    // with ==; a re-run from the water stage makes new ones.
    if (c.From > Stage::kRawHeights) {
      EXPECT_EQ(again.Raw, kept.Raw) << "the raw heights are kept";
    }
    if (c.From > Stage::kFilteredHeights) {
      EXPECT_EQ(again.Filtered, kept.Filtered) << "the filtered heights are kept";
    }
    // The run from nothing is the reference that a recomputation from kept values has to match.
    const StageValues fresh = Made(after);
    EXPECT_TRUE(SameImage(again.Shaded->Image(), fresh.Shaded->Image()));
    EXPECT_EQ(again.Filtered->Method(), fresh.Filtered->Method());
    EXPECT_EQ(again.Filtered->MaxDeviation(), fresh.Filtered->MaxDeviation());
  }
}

// Sparse filters radius 5 by the FFT method, so at least one frame must carry a certificate. The
// stage values must then equal what the model's own steps give from the same seed, and TextureOf
// must turn the shaded value back into a texture carrying the same filter fields, ranges and
// heights.
TEST(Stages, TheValuesEqualTheModelsStepsAndTheirTextureCarriesTheFilter) {
  const StageSettings s = Sparse();
  const StageValues v = Made(s);
  ASSERT_TRUE(v.Shaded);
  const FilteredHeights& filtered = *v.Filtered;
  EXPECT_EQ(filtered.Method(), DiscFilterMethod::kFft);
  EXPECT_EQ(filtered.Radius(), 5);
  bool certified = false;
  // Passes if any one frame of the configured frame count has a certificate; a frame without one
  // is allowed.
  for (int i = 0; i < s.Pipeline.Water.Frames; ++i) certified = certified || filtered.Certificate(i) != nullptr;
  EXPECT_TRUE(certified) << "sparse waves under the FFT method leave heights in doubt";

  // The dialogs' way: the model's steps one by one.
  RandomSource random(s.Seed);
  auto created = TWaterTexture::Create(s.Pipeline.Water, random, ExecutionContext{});
  ASSERT_TRUE(created.Ok());
  std::unique_ptr<TWaterTexture> model = std::move(created).Value();
  ASSERT_TRUE(model->RenderHeightmap(ExecutionContext{}));
  ASSERT_TRUE(ApplyBlur(*model, s.Pipeline.Blur, s.Pipeline.Radius, ExecutionContext{}));
  // The normal map reads no reference picture, so nullptr is passed for it.
  ASSERT_TRUE(ApplyDraw(*model, s.Pipeline.Draw, nullptr, ExecutionContext{}));
  EXPECT_EQ(v.Water->StateAfter(), random.State());
  EXPECT_TRUE(SameImage(v.Shaded->Image(), *model->Image));

  // TextureOf builds a texture around the shaded value: its image is the stage's image itself, and
  // its waves and frames must point back to the new texture, not to the one they came from.
  auto made = TextureOf(*v.Shaded);
  ASSERT_TRUE(made.Ok());
  const TWaterTexture& t = *made.Value();
  EXPECT_EQ(t.Image.get(), &v.Shaded->Image()) << "the image is shared, not copied";
  EXPECT_EQ(t.FilterKernel, model->FilterKernel);
  EXPECT_EQ(t.FilterRadius, model->FilterRadius);
  EXPECT_EQ(t.FilterMethod, model->FilterMethod);
  EXPECT_EQ(t.MinHeight, model->MinHeight);
  EXPECT_EQ(t.MaxHeight, model->MaxHeight);
  EXPECT_EQ(t.MaxDeviation, model->MaxDeviation);
  ASSERT_EQ(t.Wave.size(), model->Wave.size());
  EXPECT_EQ(t.Wave.back().Texture, &t);
  for (std::size_t i = 0; i < t.Frame.size(); ++i) {
    EXPECT_EQ(t.Frame[i].Texture, &t);
    EXPECT_EQ(t.Frame[i].CertificateOfHeights() != nullptr, model->Frame[i].CertificateOfHeights() != nullptr);
    // memcmp compares the heights bit for bit, so even values that == would count as equal must
    // match exactly.
    EXPECT_EQ(std::memcmp(t.Frame[i].Heightmap->data(), model->Frame[i].Heightmap->data(),
                          t.Frame[i].Heightmap->size() * sizeof(double)),
              0);
  }
}

// Two failing recomputations over the same kept values: a reference drawing with no picture fails
// with kNoReferencePicture, and a filter change under a context cancelled before the call fails
// with kCancelled. Afterwards the kept values must still match the settings they were made from.
TEST(Stages, AFailedRecomputationLeavesTheKeptValues) {
  const StageSettings before = Sparse();
  const StageValues kept = Made(before);
  ASSERT_TRUE(kept.Shaded);
  StageSettings after = before;
  after.Pipeline.Draw.Mode = DrawMode::kReference;  // and no picture
  auto made = RecomputeStages(after, kept, RecomputeOptions{}, ExecutionContext{});
  ASSERT_FALSE(made.Ok());
  EXPECT_EQ(made.AsStatus().Code(), ErrorCode::kNoReferencePicture);

  after = before;
  after.Pipeline.Radius = 3;
  ExecutionContext cancelled;
  cancelled.Cancel = CancelToken::Make();
  // The token is cancelled before RecomputeStages is called, so the run has to report kCancelled
  // rather than finish.
  cancelled.Cancel.Cancel();
  made = RecomputeStages(after, kept, RecomputeOptions{}, cancelled);
  ASSERT_FALSE(made.Ok());
  EXPECT_EQ(made.AsStatus().Code(), ErrorCode::kCancelled);
  // FirstChangedStage giving kNone for the old settings shows the failed runs left the kept values
  // matching them.
  EXPECT_EQ(FirstChangedStage(before, kept), Stage::kNone) << "the kept values are as they were";
}

// Only the strength changes, so only the shading re-runs. Frame 1 must reach OnShownFrame as an
// image of one frame, marked exact, with pixels equal to frame 1 of the finished image.
TEST(Stages, AReshadeHandsOverTheShownFrameAsTheWholeImageHasIt) {
  const StageSettings before = Sparse();
  const StageValues kept = Made(before);
  StageSettings after = before;
  after.Pipeline.Draw.Strength = 0.3;
  RecomputeOptions options;
  options.ShownFrame = 1;
  std::unique_ptr<TImage> shown;
  // The callback takes the frame's image by unique_ptr and moves it into shown, captured by
  // reference, so it outlives the call.
  options.OnShownFrame = [&](int frame, std::unique_ptr<TImage> image, bool exact) {
    EXPECT_EQ(frame, 1);
    EXPECT_TRUE(exact);
    shown = std::move(image);
  };
  auto made = RecomputeStages(after, kept, options, ExecutionContext{});
  ASSERT_TRUE(made.Ok());
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->Frames(), 1);
  const TImage& all = made.Value().Values.Shaded->Image();
  bool same = true;
  for (int y = 0; y < all.Height(); ++y)
    for (int x = 0; x < all.Width(); ++x)
      same = same && shown->Frame(0).ReadPixel(x, y) == all.Frame(1).ReadPixel(x, y);
  EXPECT_TRUE(same);
}

// The frame shown, filtered and shaded on its own from frame `frame` of raw:
// what a frame made ahead of the others must look like.
std::unique_ptr<TImage> OnItsOwn(const RawHeights& raw, const StageSettings& s, int frame) {
  // SharingFields gives a copy of the raw texture; the copy is then cut down to the one chosen
  // frame, which is filtered, measured and shaded by itself.
  auto copy = raw.Texture().SharingFields();
  EXPECT_TRUE(copy.Ok());
  std::unique_ptr<TWaterTexture> one = std::move(copy).Value();
  // The frame list becomes the single chosen frame, and its Index is reset to 0 to match its place
  // in the list.
  one->Frame = {one->Frame[std::size_t(frame)]};
  one->Frame[0].Index = 0;
  one->Frames = 1;
  // Dropping the image leaves ShadeNewImage to draw a new one-frame image.
  one->Image.reset();
  EXPECT_TRUE(ApplyBlur(*one, s.Pipeline.Blur, s.Pipeline.Radius, ExecutionContext{}).Ok());
  EXPECT_TRUE(one->RenderDeviationmap(ExecutionContext{}).Ok());
  auto image = ShadeNewImage(*one, s.Pipeline.Draw, nullptr, MemoryUse::kAnimationImage, ExecutionContext{});
  EXPECT_TRUE(image.Ok());
  return image ? std::move(image).Value() : nullptr;
}

// For new waves and a new filter the shown frame is handed over before the rest, not marked exact,
// and must equal OnItsOwn applied to the new raw heights. The one-frame case hands over frame 0
// and its frame must also equal the whole finished image.
TEST(Stages, NewWavesAndANewFilterHandOverTheShownFrameAheadOfTheOthers) {
  struct Case {
    const char* What;
    std::function<void(StageSettings&)> Change;
    // Only one frame: its own ranges are the whole's, so it is exact.
    bool OneFrame = false;
  };
  const Case cases[] = {
      {"seed", [](StageSettings& s) { s.Seed = 78; }},
      {"water value, heightmap",
       [](StageSettings& s) {
         s.Pipeline.Water.WaveSizeMax = 8;
         s.Pipeline.Draw.Mode = DrawMode::kHeightmap;
       }},
      {"filter by the direct method", [](StageSettings& s) { s.Pipeline.Radius = 2; }},
      {"filter kind by the FFT method", [](StageSettings& s) { s.Pipeline.Blur = BlurKind::kGauss; }},
      {"no filter, lit texture",
       [](StageSettings& s) {
         s.Pipeline.Blur = BlurKind::kNone;
         s.Pipeline.Draw.Mode = DrawMode::kTexture;
       }},
      {"a texture of one frame", [](StageSettings& s) { s.Pipeline.Water.Frames = 1; }, true},
  };
  const StageSettings before = Sparse();
  const StageValues kept = Made(before);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    StageSettings after = before;
    c.Change(after);
    RecomputeOptions options;
    options.ShownFrame = 1;
    std::unique_ptr<TImage> shown;
    // Starting at -1 and true means a missing call fails the frame check and a call that never set
    // exact to false fails the exact check.
    int shownFrame = -1;
    bool wasExact = true;
    options.OnShownFrame = [&](int frame, std::unique_ptr<TImage> image, bool exact) {
      shownFrame = frame;
      wasExact = exact;
      shown = std::move(image);
    };
    auto made = RecomputeStages(after, kept, options, ExecutionContext{});
    ASSERT_TRUE(made.Ok());
    ASSERT_NE(shown, nullptr);
    // A texture of one frame has no frame 1, so the frame asked for is replaced by frame 0.
    const int frame = c.OneFrame ? 0 : 1;
    EXPECT_EQ(shownFrame, frame) << "the shown frame, within the new frames";
    EXPECT_FALSE(wasExact);
    ASSERT_EQ(shown->Frames(), 1);
    // The raw heights of the whole texture, filtered and shaded on their own.
    const std::unique_ptr<TImage> expected = OnItsOwn(*made.Value().Values.Raw, after, frame);
    ASSERT_NE(expected, nullptr);
    EXPECT_TRUE(SameImage(*shown, *expected));
    if (c.OneFrame) {
      EXPECT_TRUE(SameImage(*shown, made.Value().Values.Shaded->Image()));
    }
  }
}

// Neither a change to the ocean model nor a reference drawing without a picture may call
// OnShownFrame. The reference case fails, so the result is discarded with (void) and only the
// callback flag is checked.
TEST(Stages, NewOceanWaterAndAMissingPictureHaveNoFrameAhead) {
  StageSettings ocean = Sparse();
  ocean.Pipeline.Model = WaterModel::kOcean;
  StageSettings reference = Sparse();
  // The new seed makes new waves, which with a picture would hand a frame ahead; here the missing
  // picture must stop that.
  reference.Seed = 78;
  reference.Pipeline.Draw.Mode = DrawMode::kReference;
  for (const StageSettings* s : {&ocean, &reference}) {
    RecomputeOptions options;
    options.ShownFrame = 1;
    bool called = false;
    options.OnShownFrame = [&](int, std::unique_ptr<TImage>, bool) { called = true; };
    (void)RecomputeStages(*s, Made(Sparse()), options, ExecutionContext{});
    EXPECT_FALSE(called);
  }
}

// The dialogs' way: the model's steps one by one, drawn as a heightmap (so
// the largest slope was never measured).
std::unique_ptr<TWaterTexture> ByTheSteps(const StageSettings& s) {
  RandomSource random(s.Seed);
  auto created = TWaterTexture::Create(s.Pipeline.Water, random, ExecutionContext{});
  EXPECT_TRUE(created.Ok());
  if (!created) return nullptr;
  std::unique_ptr<TWaterTexture> model = std::move(created).Value();
  EXPECT_TRUE(model->RenderHeightmap(ExecutionContext{}).Ok());
  EXPECT_TRUE(ApplyBlur(*model, s.Pipeline.Blur, s.Pipeline.Radius, ExecutionContext{}).Ok());
  EXPECT_TRUE(model->DrawHeightmap(1.0, ExecutionContext{}).Ok());
  return model;
}

// StagesOfTexture adopts a texture made by the model's steps into stage values that share its
// heights. Every later recomputation from the adopted values must equal one from nothing,
// whichever stage it starts from.
TEST(Stages, TheValuesOfTheDialogsTextureShareItsHeightsAndGoOnAsTheirOwn) {
  const StageSettings s = Sparse();
  const std::unique_ptr<TWaterTexture> model = ByTheSteps(s);
  ASSERT_NE(model, nullptr);
  const std::optional<StageValues> adopted = StagesOfTexture(*model, s, ExecutionContext{});
  ASSERT_TRUE(adopted.has_value());
  // The heightmap drawing is not a shaded stage value, so even unchanged settings re-run from the
  // shading.
  EXPECT_EQ(FirstChangedStage(s, *adopted), Stage::kShadedFrames) << "only the shading is not there";
  // The pointers compared are the texture's own heightmap and raw fields, so equality shows the
  // heights were shared, not copied.
  EXPECT_EQ(adopted->Filtered->Texture().Frame[1].Heightmap, model->Frame[1].Heightmap) << "shared, not copied";
  EXPECT_EQ(adopted->Raw->Texture().Frame[1].RawData, model->Frame[1].RawData);

  struct Case {
    const char* What;
    std::function<void(StageSettings&)> Change;
    Stage From;
  };
  const Case cases[] = {
      {"the same settings, drawn as the stages draw", [](StageSettings&) {}, Stage::kShadedFrames},
      {"strength", [](StageSettings& s) { s.Pipeline.Draw.Strength = 0.4; }, Stage::kShadedFrames},
      {"filter radius", [](StageSettings& s) { s.Pipeline.Radius = 2; }, Stage::kFilteredHeights},
      {"seed", [](StageSettings& s) { s.Seed = 78; }, Stage::kWater},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    StageSettings after = s;
    c.Change(after);
    Stage from = Stage::kNone;
    const StageValues fromAdopted = Made(after, *adopted, &from);
    EXPECT_EQ(from, c.From);
    const StageValues fromNothing = Made(after);
    ASSERT_TRUE(fromAdopted.Shaded && fromNothing.Shaded);
    EXPECT_TRUE(SameImage(fromAdopted.Shaded->Image(), fromNothing.Shaded->Image()));
    EXPECT_EQ(fromAdopted.Filtered->MaxDeviation(), fromNothing.Filtered->MaxDeviation());
    EXPECT_EQ(fromAdopted.Filtered->MinHeight(), fromNothing.Filtered->MinHeight());
    EXPECT_EQ(fromAdopted.Water->StateAfter(), fromNothing.Water->StateAfter());
  }
}

// Any difference between the settings and the texture, in seed, water values, filter kind,
// presence of a filter, radius or model, makes StagesOfTexture give no value. So does a texture
// whose raw heights were released.
TEST(Stages, ATextureOfOtherSettingsHasNoValues) {
  const StageSettings s = Sparse();
  const std::unique_ptr<TWaterTexture> model = ByTheSteps(s);
  ASSERT_NE(model, nullptr);
  struct Case {
    const char* What;
    std::function<void(StageSettings&)> Change;
  };
  const Case cases[] = {
      {"another seed", [](StageSettings& s) { s.Seed = 78; }},
      {"another water value", [](StageSettings& s) { s.Pipeline.Water.WaveSpeedMax = 3.0; }},
      {"another filter kind", [](StageSettings& s) { s.Pipeline.Blur = BlurKind::kGauss; }},
      {"no filter", [](StageSettings& s) { s.Pipeline.Blur = BlurKind::kNone; }},
      {"another radius", [](StageSettings& s) { s.Pipeline.Radius = 4; }},
      {"the ocean", [](StageSettings& s) { s.Pipeline.Model = WaterModel::kOcean; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    StageSettings other = s;
    c.Change(other);
    EXPECT_FALSE(StagesOfTexture(*model, other, ExecutionContext{}).has_value());
  }
  // Without raw heights nothing is left to adopt, so even the matching settings give no value.
  model->ReleaseRawHeights();
  EXPECT_FALSE(StagesOfTexture(*model, s, ExecutionContext{}).has_value()) << "no raw heights kept";
}

// A change from kept values counts every stage it makes before the first:
// a new filter that fits on its own but not with its image is refused with
// the whole figure, before it filters (by the direct method here, so that
// the filter needs no working memory of its own).
TEST(Stages, AChangeFromKeptValuesIsRefusedUpFrontWithTheFigureOfAllItsStages) {
  // The expected figure is the image size times 1, plus 2 for filtered heights made anew and 2 for
  // raw heights made anew. So the shading change needs 1 image, the direct filter 3 and a new seed
  // 5.
  const StageSettings before = Sparse();
  const StageValues kept = Made(before);
  const WaterParameters& p = before.Pipeline.Water;
  struct Case {
    const char* What;
    std::function<void(StageSettings&)> Change;
    bool Raw, Filtered;
  };
  const Case cases[] = {
      {"shading", [](StageSettings& s) { s.Pipeline.Draw.Strength = 0.2; }, false, false},
      {"filter by the direct method", [](StageSettings& s) { s.Pipeline.Radius = 2; }, false, true},
      {"water",
       [](StageSettings& s) {
         s.Seed = 79;
         s.Pipeline.Radius = 2;
       },
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    StageSettings after = before;
    c.Change(after);
    const std::uint64_t needed =
        memory_budget::StageBytes(p.Width, p.Height, p.Frames, c.Raw, c.Filtered, true, false, 1);
    // Four bytes per pixel over every frame.
    const std::uint64_t image = std::uint64_t(p.Width) * std::uint64_t(p.Height) * std::uint64_t(p.Frames) * 4;
    EXPECT_EQ(needed, image * (1 + (c.Filtered ? 2 : 0) + (c.Raw ? 2 : 0)));
    // Just short of it (a tenth stays with the system).
    SetAvailableMemoryForTesting(needed);
    auto refused = RecomputeStages(after, kept, RecomputeOptions{}, ExecutionContext{});
    // Twice the figure is enough, so the refusal comes from the figure and not from the change
    // itself.
    SetAvailableMemoryForTesting(needed * 2);
    auto made = RecomputeStages(after, kept, RecomputeOptions{}, ExecutionContext{});
    // Resetting to nullopt hands memory back to the real measurement before any assertion can end
    // the test.
    SetAvailableMemoryForTesting(std::nullopt);
    ASSERT_FALSE(refused.Ok());
    EXPECT_EQ(refused.AsStatus().Code(), ErrorCode::kOutOfMemory);
    // The refusal reports the figure of every stage the change makes, not only the first stage it
    // would make.
    EXPECT_EQ(refused.AsStatus().Details().Needed, needed);
    EXPECT_TRUE(made.Ok()) << EnglishText(made);
  }
}

}  // namespace
}  // namespace vundral
