// The stage functions and the recomputation from the first changed stage.
// Each stage builds its texture (the model's carrier of fields) privately and
// publishes it as const once complete, so a failed or cancelled stage leaves
// no value behind and a published one never changes.
#include "engine/stages.h"

#include <algorithm>
#include <new>

#include "engine/disc_filter.h"
#include "engine/memory_budget.h"
#include "engine/shading.h"

namespace vundral {

Expected<std::shared_ptr<const WaterStage>> WaterStage::Make(const WaterInputs& inputs,
                                                             const ExecutionContext& context) {
  const WaterParameters& p = inputs.Water;
  if (context.Cancelled()) return Cancelled();
  const std::uint64_t waveBytes = std::uint64_t(p.Waves > 0 ? p.Waves : 0) * sizeof(TWave);
  try {
    // Refused before any draw, as the model's Create refuses it.
    if (Status s = CheckAvailableMemory(memory_budget::TextureBytes(p) + waveBytes, MemoryUse::kTexture, p.Width,
                                        p.Height, p.Frames);
        !s)
      return s;
    std::shared_ptr<WaterStage> stage(new WaterStage());
    stage->inputs_ = inputs;
    RandomSource random(inputs.Seed);
    stage->waves_.reserve(std::size_t(p.Waves > 0 ? p.Waves : 0));
    for (std::int32_t i = 0; i < p.Waves; ++i) stage->waves_.push_back(TWave::Create(p, random));
    stage->stateAfter_ = random.State();
    return std::shared_ptr<const WaterStage>(std::move(stage));
  } catch (const std::bad_alloc&) {
    return Status::Failure(
        Error(ErrorCode::kOutOfMemory).For(MemoryUse::kTexture).Sized(p.Width, p.Height).WithFrames(p.Frames));
  }
}

Expected<std::shared_ptr<const RawHeights>> RawHeights::Make(std::shared_ptr<const WaterStage> water,
                                                             const ExecutionContext& context) {
  try {
    const WaterInputs& inputs = water->Inputs();
    // The texture keeps the waves whichever model makes its heights, as the
    // model's Create draws them either way.
    auto made = TWaterTexture::WithWaves(inputs.Water, water->Waves(), context);
    if (!made) return made.AsStatus();
    std::unique_ptr<TWaterTexture> texture = std::move(made).Value();
    // The water model's switch.
    switch (inputs.Model) {
      case WaterModel::kWaves:
        // Every wave's contribution summed into every frame.
        if (Status s = texture->RenderHeightmap(context); !s) return s;
        break;
      case WaterModel::kOcean:
        if (Status s = RenderOcean(*texture, inputs.Ocean, inputs.Seed, context); !s) return s;
        break;
    }
    std::shared_ptr<RawHeights> raw(new RawHeights());
    raw->water_ = std::move(water);
    raw->texture_ = std::move(texture);
    return std::shared_ptr<const RawHeights>(std::move(raw));
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kWaves);
  }
}

Expected<std::shared_ptr<const FilteredHeights>> FilteredHeights::Make(const RawHeights& raw,
                                                                       const FilterInputs& inputs, bool keepRaw,
                                                                       const ExecutionContext& context) {
  auto copy = raw.Texture().SharingFields();
  if (!copy) return copy.AsStatus();
  std::unique_ptr<TWaterTexture> texture = std::move(copy).Value();
  if (context.Cancelled()) return Cancelled();
  if (Status s = ApplyBlur(*texture, inputs.Kind, inputs.Radius, context.Part(0.0, 0.9)); !s) return s;
  // After a filter the certificates keep what they read of the raw heights.
  if (!keepRaw) texture->ReleaseRawHeights();
  if (Status s = texture->RenderDeviationmap(context.Part(0.9, 1.0)); !s) return s;
  try {
    std::shared_ptr<FilteredHeights> filtered(new FilteredHeights());
    filtered->water_ = raw.Inputs();
    filtered->inputs_ = inputs;
    filtered->texture_ = std::move(texture);
    return std::shared_ptr<const FilteredHeights>(std::move(filtered));
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kFilteredHeights);
  }
}

Expected<std::shared_ptr<const ShadedFrames>> ShadedFrames::Make(std::shared_ptr<const FilteredHeights> heights,
                                                                 const DrawSettings& draw,
                                                                 std::shared_ptr<const TImage> reference,
                                                                 const ExecutionContext& context) {
  if (draw.Mode != DrawMode::kReference) reference.reset();
  auto image = ShadeNewImage(heights->Texture(), draw, reference.get(), MemoryUse::kAnimationImage, context);
  if (!image) return image.AsStatus();
  try {
    std::shared_ptr<ShadedFrames> shaded(new ShadedFrames());
    shaded->heights_ = std::move(heights);
    shaded->draw_ = draw;
    shaded->lighting_ = LightingOf(draw);
    shaded->reference_ = std::move(reference);
    shaded->image_ = std::move(image).Value();
    return std::shared_ptr<const ShadedFrames>(std::move(shaded));
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kAnimationImage);
  }
}

Expected<std::unique_ptr<TImage>> ShadedFrames::OneFrame(const FilteredHeights& heights, const DrawSettings& draw,
                                                         const TImage* reference, int frame,
                                                         const ExecutionContext& context) {
  // A texture of that one frame with every figure of the whole (ranges,
  // largest slope, filter, certificate): what the shadings read.
  auto copy = heights.Texture().SharingFields();
  if (!copy) return copy.AsStatus();
  std::unique_ptr<TWaterTexture> one = std::move(copy).Value();
  try {
    one->Frame = {one->Frame[std::size_t(frame)]};
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kAnimationImage);
  }
  one->Frame[0].Index = 0;
  one->Frames = 1;
  one->Image.reset();
  return ShadeNewImage(*one, draw, reference, MemoryUse::kAnimationImage, context);
}

Expected<std::unique_ptr<TImage>> FrameAhead(const StageSettings& s, const StageValues& v, Stage from, int frame,
                                             const ExecutionContext& context) {
  const PipelineSettings& pipeline = s.Pipeline;
  const TImage* reference = pipeline.Draw.Mode == DrawMode::kReference ? s.Reference.get() : nullptr;
  if (pipeline.Draw.Mode == DrawMode::kReference && reference == nullptr) return std::unique_ptr<TImage>();
  if (context.Cancelled()) return Cancelled();
  std::unique_ptr<TWaterTexture> one;
  if (from <= Stage::kRawHeights) {
    if (pipeline.Model != WaterModel::kWaves || !v.Water) return std::unique_ptr<TImage>();
    WaterParameters p = pipeline.Water;
    p.Frames = 1;
    auto made = TWaterTexture::WithWaves(p, v.Water->Waves(), context);
    if (!made) return made.AsStatus();
    one = std::move(made).Value();
    // The waves stand where they stand in that frame of the whole loop: its
    // index and the whole's phase per frame, summed wave after wave as the
    // whole texture sums them.
    one->Frames = pipeline.Water.Frames;
    one->PhasePerFrame = 360.0 / double(pipeline.Water.Frames);
    one->Frame[0].Index = frame;
    try {
      one->Frame[0].RenderHeightmap();
    } catch (const std::bad_alloc&) {
      return OutOfMemory(MemoryUse::kWaves);
    }
  } else {
    if (!v.Raw) return std::unique_ptr<TImage>();
    auto copy = v.Raw->Texture().SharingFields();
    if (!copy) return copy.AsStatus();
    one = std::move(copy).Value();
    try {
      one->Frame = {one->Frame[std::size_t(frame)]};
    } catch (const std::bad_alloc&) {
      return OutOfMemory(MemoryUse::kFilteredHeights);
    }
    one->Image.reset();
  }
  // From here on a texture of one frame: the filter, the ranges and the
  // shading read that frame alone.
  one->Frames = 1;
  one->Frame[0].Index = 0;
  if (Status st = ApplyBlur(*one, s.Filter().Kind, s.Filter().Radius, context); !st) return st;
  if (Status st = one->RenderDeviationmap(context); !st) return st;
  return ShadeNewImage(*one, pipeline.Draw, reference, MemoryUse::kAnimationImage, context);
}

namespace {

bool SameShading(const ShadedFrames& shaded, const StageSettings& s) {
  return shaded.Draw() == s.Pipeline.Draw &&
         (s.Pipeline.Draw.Mode != DrawMode::kReference || shaded.Reference() == s.Reference);
}

}  // namespace

Stage FirstChangedStage(const StageSettings& s, const StageValues& kept) {
  const WaterInputs water = s.Water();
  const bool filtered = kept.Filtered && kept.Filtered->Water() == water && kept.Filtered->Inputs() == s.Filter();
  if (filtered)
    return kept.Shaded && kept.Shaded->Heights() == kept.Filtered && SameShading(*kept.Shaded, s)
               ? Stage::kNone
               : Stage::kShadedFrames;
  if (kept.Raw && kept.Raw->Inputs() == water) return Stage::kFilteredHeights;
  if (kept.Water && kept.Water->Inputs() == water) return Stage::kRawHeights;
  return Stage::kWater;
}

Expected<Recomputed> RecomputeStages(const StageSettings& s, const StageValues& kept, const RecomputeOptions& options,
                                     const ExecutionContext& context) {
  Recomputed out;
  out.From = FirstChangedStage(s, kept);
  StageValues& v = out.Values;
  v = kept;
  // A recomputation from kept values (the Werkbank's) counts everything the
  // stages to run make before the first of them, so that a change that
  // cannot fit is refused with the figure before anything is made. From
  // nothing (the tool) each stage checks its own as it comes.
  if (out.From != Stage::kNone && (kept.Water || kept.Raw || kept.Filtered)) {
    const WaterParameters& p = s.Pipeline.Water;
    const FilterInputs filter = s.Filter();
    const bool fft =
        filter.Kind != BlurKind::kNone && filter.Radius >= 1 &&
        ChooseDiscFilterMethod(p.Width, p.Height, filter.Radius,
                               filter.Kind == BlurKind::kGauss ? DiscKernel::kGauss : DiscKernel::kAverage) ==
            DiscFilterMethod::kFft;
    const std::uint64_t bytes = memory_budget::StageBytes(
        p.Width, p.Height, p.Frames, out.From <= Stage::kRawHeights, out.From <= Stage::kFilteredHeights,
        options.Through == Stage::kShadedFrames, fft, context.ThreadCount());
    if (Status st = CheckAvailableMemory(bytes, MemoryUse::kTexture, p.Width, p.Height, p.Frames); !st) return st;
  }
  // The job's bar: the raw heights take half of a whole run, the filter 0.3
  // and the shading the rest; a filter and a shading alone 0.6 and 0.4.
  const double filterFrom = out.From <= Stage::kRawHeights ? 0.5 : 0.0;
  const double shadeFrom = out.From <= Stage::kRawHeights ? 0.8 : out.From == Stage::kFilteredHeights ? 0.6 : 0.0;
  auto stageContext = [&](Stage stage, double from, double to) {
    return options.StageContext ? options.StageContext(stage) : context.Part(from, to);
  };
  if (out.From == Stage::kWater) {
    auto water = WaterStage::Make(s.Water(), stageContext(Stage::kWater, 0.0, 0.0));
    if (!water) return water.AsStatus();
    v.Water = std::move(water).Value();
  }
  // New waves or a new filter: the frame on screen ahead of the others.
  if (out.From <= Stage::kFilteredHeights && options.Through == Stage::kShadedFrames && options.OnShownFrame &&
      options.ShownFrame >= 0) {
    const int frame = std::clamp(options.ShownFrame, 0, s.Pipeline.Water.Frames - 1);
    auto ahead = FrameAhead(s, v, out.From, frame, context.Part(0.0, 0.0));
    if (!ahead) return ahead.AsStatus();
    if (ahead.Value()) options.OnShownFrame(frame, std::move(ahead).Value(), false);
  }
  if (out.From <= Stage::kRawHeights) {
    if (context.Cancelled()) return Cancelled();
    auto raw = RawHeights::Make(v.Water, stageContext(Stage::kRawHeights, 0.0, 0.5));
    if (!raw) return raw.AsStatus();
    v.Raw = std::move(raw).Value();
  }
  if (out.From <= Stage::kFilteredHeights) {
    if (context.Cancelled()) return Cancelled();
    v.Filtered.reset();
    v.Shaded.reset();
    auto filtered = FilteredHeights::Make(*v.Raw, s.Filter(), options.KeepRawHeights,
                                          stageContext(Stage::kFilteredHeights, filterFrom, shadeFrom));
    if (!filtered) return filtered.AsStatus();
    v.Filtered = std::move(filtered).Value();
    if (!options.KeepRawHeights) v.Raw.reset();
  }
  if (options.Through < Stage::kShadedFrames) {
    v.Shaded.reset();
    if (context.Cancelled()) return Cancelled();
    return out;
  }
  if (out.From <= Stage::kShadedFrames) {
    if (context.Cancelled()) return Cancelled();
    const std::shared_ptr<const TImage> reference =
        s.Pipeline.Draw.Mode == DrawMode::kReference ? s.Reference : nullptr;
    if (s.Pipeline.Draw.Mode == DrawMode::kReference && !reference) return Fail(ErrorCode::kNoReferencePicture);
    v.Shaded.reset();
    // Only the shading changes: the frame on screen first, so that the
    // preview can show it while the others are shaded.
    if (out.From == Stage::kShadedFrames && options.OnShownFrame && options.ShownFrame >= 0) {
      const int frame = std::clamp(options.ShownFrame, 0, s.Pipeline.Water.Frames - 1);
      auto one = ShadedFrames::OneFrame(*v.Filtered, s.Pipeline.Draw, reference.get(), frame, context.Part(0.0, 0.0));
      if (!one) return one.AsStatus();
      options.OnShownFrame(frame, std::move(one).Value(), true);
    }
    auto shaded =
        ShadedFrames::Make(v.Filtered, s.Pipeline.Draw, reference, stageContext(Stage::kShadedFrames, shadeFrom, 1.0));
    if (!shaded) return shaded.AsStatus();
    v.Shaded = std::move(shaded).Value();
  }
  if (context.Cancelled()) return Cancelled();
  return out;
}

namespace {

bool SameWave(const TWave& a, const TWave& b) {
  return a.PosX == b.PosX && a.PosY == b.PosY && a.Offset == b.Offset && a.Size == b.Size &&
         a.Direction == b.Direction && a.Speed == b.Speed;
}

// Whether texture's heights went through the filter of inputs last.
bool FilteredAs(const TWaterTexture& texture, const FilterInputs& inputs) {
  if (inputs.Kind == BlurKind::kNone || inputs.Radius < 1) return texture.FilterRadius == 0;
  const DiscKernel kernel = inputs.Kind == BlurKind::kGauss ? DiscKernel::kGauss : DiscKernel::kAverage;
  return texture.FilterRadius == inputs.Radius && texture.FilterKernel == kernel;
}

}  // namespace

std::optional<StageValues> StagesOfTexture(const TWaterTexture& texture, const StageSettings& s,
                                           const ExecutionContext& context) {
  const WaterInputs inputs = s.Water();
  // The circular waves only: the ocean's heights are not told by its waves.
  if (inputs.Model != WaterModel::kWaves || !(texture.Parameters() == inputs.Water)) return std::nullopt;
  if (!FilteredAs(texture, s.Filter())) return std::nullopt;
  for (const TFrame& f : texture.Frame)
    if (!f.RawData || !f.Heightmap) return std::nullopt;
  auto water = WaterStage::Make(inputs, context);
  if (!water) return std::nullopt;
  const std::vector<TWave>& waves = water.Value()->Waves();
  if (waves.size() != texture.Wave.size()) return std::nullopt;
  for (std::size_t i = 0; i < waves.size(); ++i)
    if (!SameWave(waves[i], texture.Wave[i])) return std::nullopt;
  try {
    // The raw heights' texture, as RawHeights::Make leaves it: no filter,
    // no ranges, no lighting, no image.
    auto rawCopy = texture.SharingFields();
    if (!rawCopy) return std::nullopt;
    std::unique_ptr<TWaterTexture> rawTexture = std::move(rawCopy).Value();
    for (TFrame& f : rawTexture->Frame) {
      f.Heightmap.reset();
      f.Certificate.reset();
    }
    rawTexture->Image.reset();
    rawTexture->SetLighting(ReflectionLighting{});
    rawTexture->MinHeight = 0.0;
    rawTexture->MaxHeight = 0.0;
    rawTexture->MaxDeviation = 0.0;
    rawTexture->FilterKernel = DiscKernel::kAverage;
    rawTexture->FilterRadius = 0;
    rawTexture->FilterMethod = DiscFilterMethod::kDirect;
    // The filtered heights' texture, as FilteredHeights::Make leaves it: the
    // largest slope measured, whichever mode the dialogs drew.
    auto filteredCopy = texture.SharingFields();
    if (!filteredCopy) return std::nullopt;
    std::unique_ptr<TWaterTexture> filteredTexture = std::move(filteredCopy).Value();
    filteredTexture->Image.reset();
    filteredTexture->SetLighting(ReflectionLighting{});
    if (!filteredTexture->RenderDeviationmap(context)) return std::nullopt;

    StageValues v;
    v.Water = std::move(water).Value();
    std::shared_ptr<RawHeights> raw(new RawHeights());
    raw->water_ = v.Water;
    raw->texture_ = std::move(rawTexture);
    v.Raw = std::move(raw);
    std::shared_ptr<FilteredHeights> filtered(new FilteredHeights());
    filtered->water_ = inputs;
    filtered->inputs_ = s.Filter();
    filtered->texture_ = std::move(filteredTexture);
    v.Filtered = std::move(filtered);
    return v;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

Expected<std::unique_ptr<TWaterTexture>> TextureOf(const ShadedFrames& shaded) {
  auto copy = shaded.Heights()->Texture().SharingFields();
  if (!copy) return copy.AsStatus();
  std::unique_ptr<TWaterTexture> texture = std::move(copy).Value();
  texture->Image = shaded.SharedImage();
  // As after the model's DrawReflection: the lighting of the lit-colour
  // shading that made the image.
  if (shaded.Draw().Mode == DrawMode::kTexture) texture->SetLighting(shaded.Lighting());
  return texture;
}

Expected<Grey16Frames> HeightSamples16Of(const FilteredHeights& heights, double s, const ExecutionContext& context) {
  return HeightSamples16(heights.Texture(), s, context);
}

Expected<FloatFrames> HeightFloatsOf(const FilteredHeights& heights, const ExecutionContext& context) {
  return HeightFloats(heights.Texture(), context);
}

Expected<Grey16Frames> CausticSamples16Of(const FilteredHeights& heights, const CausticsParameters& p,
                                          const ExecutionContext& context) {
  return CausticSamples16(heights.Texture(), p, context);
}

Expected<FloatFrames> CausticFloatsOf(const FilteredHeights& heights, const CausticsParameters& p,
                                      const ExecutionContext& context) {
  return CausticFloats(heights.Texture(), p, context);
}

Expected<MotionFrames> MotionVectorsOf(const FilteredHeights& heights, const ExportSettings& settings,
                                       const ExecutionContext& context) {
  return MotionVectorFrames(heights.Texture(), settings, context);
}

}  // namespace vundral
