// The stages of one texture as values: water -> raw heights -> filtered
// heights -> shaded frames. Each is made by one function from the stage
// before it, its own inputs and the job's context, and is shared read-only
// (std::shared_ptr<const ...>) once made: nothing writes it later, and no
// stage reads anything but the values it is given. The command-line tool,
// the Werkbank and the benchmarks make them through RecomputeStages, which
// re-runs from the first stage whose inputs differ from those of the values
// kept from before, so that equal settings give equal values whichever way
// they were reached. The dialogs walk the model's steps (TWaterTexture) one
// by one instead, by the same shading and filter code.
//
// Motion vectors, caustics and the 16-bit and float samples are functions of
// the filtered heights and the export's settings (the *Of functions below).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/execution_context.h"
#include "core/status.h"
#include "engine/caustics.h"
#include "engine/height_samples.h"
#include "engine/motion_vectors.h"
#include "engine/ocean.h"
#include "engine/pipeline.h"
#include "engine/random_source.h"
#include "engine/water_texture.h"

namespace vundral {

struct StageSettings;
struct StageValues;
std::optional<StageValues> StagesOfTexture(const TWaterTexture& texture, const StageSettings& settings,
                                           const ExecutionContext& context);

// What makes the water and its raw heights: the water values, the random
// source's state just before the waves are drawn (the ocean's seed too), the
// water model and, for the ocean, its parameters.
struct WaterInputs {
  WaterParameters Water;
  std::int32_t Seed = RandomSource::kInitialState;
  WaterModel Model = WaterModel::kWaves;
  OceanParameters Ocean;
  bool operator==(const WaterInputs& o) const {
    return Water == o.Water && Seed == o.Seed && Model == o.Model &&
           (Model != WaterModel::kOcean || Ocean == o.Ocean);
  }
};

// The water inputs of pipeline with that seed.
inline WaterInputs WaterInputsOf(const PipelineSettings& pipeline, std::int32_t seed) {
  return WaterInputs{pipeline.Water, seed, pipeline.Model, pipeline.Ocean};
}

// What makes the filtered heights of the raw ones; the radius means nothing
// without a filter.
struct FilterInputs {
  BlurKind Kind = BlurKind::kNone;
  int Radius = 0;
  bool operator==(const FilterInputs& o) const {
    return Kind == o.Kind && (Kind == BlurKind::kNone || Radius == o.Radius);
  }
};

// Everything the stages are made from.
struct StageSettings {
  PipelineSettings Pipeline;
  std::int32_t Seed = RandomSource::kInitialState;
  // The reference mode's picture; compared by identity (the caller loads a
  // picture once per file).
  std::shared_ptr<const TImage> Reference;

  WaterInputs Water() const { return WaterInputsOf(Pipeline, Seed); }
  FilterInputs Filter() const { return FilterInputs{Pipeline.Blur, Pipeline.Radius}; }
};

// The water model's drawn state: the waves (all random draws of a texture
// happen here, twelve steps per wave) and where they leave the random source.
class WaterStage {
 public:
  const WaterInputs& Inputs() const { return inputs_; }
  // Their Texture is null: they belong to no texture yet.
  const std::vector<TWave>& Waves() const { return waves_; }
  std::int32_t StateAfter() const { return stateAfter_; }

  // Fails, drawing nothing, when the texture's pipeline would not fit in
  // memory, or when the job is cancelled.
  static Expected<std::shared_ptr<const WaterStage>> Make(const WaterInputs& inputs, const ExecutionContext& context);

 private:
  WaterStage() = default;
  WaterInputs inputs_;
  std::vector<TWave> waves_;
  std::int32_t stateAfter_ = 0;
};

// The raw heights of every frame, made by the water model.
class RawHeights {
 public:
  const WaterInputs& Inputs() const { return water_->Inputs(); }
  const std::shared_ptr<const WaterStage>& Water() const { return water_; }
  // The waves with their texture, whose frames hold the raw heights (no
  // filtered heights, no image).
  const TWaterTexture& Texture() const { return *texture_; }
  const HeightField& Frame(int i) const { return *Texture().Frame[std::size_t(i)].RawData; }

  // The one place raw heights are made, by the water model of the inputs;
  // everything after this stage is shared by the models.
  static Expected<std::shared_ptr<const RawHeights>> Make(std::shared_ptr<const WaterStage> water,
                                                          const ExecutionContext& context);

 private:
  friend std::optional<StageValues> StagesOfTexture(const TWaterTexture&, const StageSettings&,
                                                    const ExecutionContext&);
  RawHeights() = default;
  std::shared_ptr<const WaterStage> water_;
  std::shared_ptr<const TWaterTexture> texture_;
};

// The filtered heights of every frame with everything the steps after them
// read: the filter that made them (kind, radius, method), each frame's
// certificate after the FFT method, the height range and the largest slope.
class FilteredHeights {
 public:
  const WaterInputs& Water() const { return water_; }
  const FilterInputs& Inputs() const { return inputs_; }
  // A texture without image: the waves, the filtered heights (and the raw
  // ones unless released), the certificates, the filter and the ranges.
  const TWaterTexture& Texture() const { return *texture_; }
  DiscKernel Kernel() const { return texture_->FilterKernel; }
  int Radius() const { return texture_->FilterRadius; }
  DiscFilterMethod Method() const { return texture_->FilterMethod; }
  const HeightField& Frame(int i) const { return *texture_->Frame[std::size_t(i)].Heightmap; }
  const HeightCertificate* Certificate(int i) const { return texture_->Frame[std::size_t(i)].CertificateOfHeights(); }
  double MinHeight() const { return texture_->MinHeight; }
  double MaxHeight() const { return texture_->MaxHeight; }
  double MaxDeviation() const { return texture_->MaxDeviation; }

  // The filter of inputs over the raw heights, by the method the cost
  // estimate picks, and the largest slope. keepRaw: the raw heights stay
  // with the texture, for a filter dialog that may filter them again.
  static Expected<std::shared_ptr<const FilteredHeights>> Make(const RawHeights& raw, const FilterInputs& inputs,
                                                               bool keepRaw, const ExecutionContext& context);

 private:
  friend std::optional<StageValues> StagesOfTexture(const TWaterTexture&, const StageSettings&,
                                                    const ExecutionContext&);
  FilteredHeights() = default;
  WaterInputs water_;
  FilterInputs inputs_;
  std::shared_ptr<const TWaterTexture> texture_;
};

// The animation image of one shading of the filtered heights, with the draw
// settings and the lighting that made it.
class ShadedFrames {
 public:
  const std::shared_ptr<const FilteredHeights>& Heights() const { return heights_; }
  const DrawSettings& Draw() const { return draw_; }
  const ReflectionLighting& Lighting() const { return lighting_; }
  const std::shared_ptr<const TImage>& Reference() const { return reference_; }
  const TImage& Image() const { return *image_; }
  const std::shared_ptr<const TImage>& SharedImage() const { return image_; }

  // Every frame as draw says; reference for the reference mode.
  static Expected<std::shared_ptr<const ShadedFrames>> Make(std::shared_ptr<const FilteredHeights> heights,
                                                            const DrawSettings& draw,
                                                            std::shared_ptr<const TImage> reference,
                                                            const ExecutionContext& context);
  // Frame frame alone, exactly as Make shades it, as a one-frame image.
  static Expected<std::unique_ptr<TImage>> OneFrame(const FilteredHeights& heights, const DrawSettings& draw,
                                                    const TImage* reference, int frame,
                                                    const ExecutionContext& context);

 private:
  ShadedFrames() = default;
  std::shared_ptr<const FilteredHeights> heights_;
  DrawSettings draw_;
  ReflectionLighting lighting_;
  std::shared_ptr<const TImage> reference_;
  std::shared_ptr<const TImage> image_;
};

// The stage values of one texture; a stage not made (or not kept) is null.
struct StageValues {
  std::shared_ptr<const WaterStage> Water;
  std::shared_ptr<const RawHeights> Raw;
  std::shared_ptr<const FilteredHeights> Filtered;
  std::shared_ptr<const ShadedFrames> Shaded;
};

enum class Stage { kWater, kRawHeights, kFilteredHeights, kShadedFrames, kNone };

// The first stage whose inputs differ from those kept values were made
// from (kNone: all are as settings say).
Stage FirstChangedStage(const StageSettings& settings, const StageValues& kept);

struct RecomputeOptions {
  // kFilteredHeights: no shading (Shaded stays null), for a caller that reads
  // the heights only.
  Stage Through = Stage::kShadedFrames;
  // Keep the raw heights with the values (a filter may follow); false frees
  // them once filtered, for a caller that filters once.
  bool KeepRawHeights = true;
  // The context of each stage that runs; by default parts of the job's bar.
  std::function<ExecutionContext(Stage)> StageContext;
  // The frame shown now, made first (its raw heights, filter and shading
  // alone) and handed to OnShownFrame before the other frames are made.
  // exact: after a change of the shading alone the frame is exactly what
  // the whole image holds there. Ahead of new waves or a new filter it is
  // shaded with the height range and largest slope of this frame alone, as
  // the other frames do not exist yet: a stand-in that the whole result
  // replaces. The ocean's raw heights are measured against the lowest trough
  // of all frames, so new ocean water has no frame ahead.
  int ShownFrame = -1;
  std::function<void(int frame, std::unique_ptr<TImage> image, bool exact)> OnShownFrame;
};

// The frame `frame` of settings made ahead of the stages from `from` on
// (kRawHeights or earlier: new raw heights, kFilteredHeights: a new filter),
// from the kept values before `from`: its raw heights (summed from the
// waves of values.Water, or taken from values.Raw), filtered and shaded
// alone, with the ranges of this frame. Null when there is no such frame
// ahead: the ocean's new water, the reference mode without its picture.
Expected<std::unique_ptr<TImage>> FrameAhead(const StageSettings& settings, const StageValues& values, Stage from,
                                             int frame, const ExecutionContext& context);

struct Recomputed {
  StageValues Values;
  // The first stage that ran (kNone: the kept values were all current).
  Stage From = Stage::kNone;
};

// The stage values of settings, re-using the kept ones whose inputs are
// those of settings and making the others. Fails (the kept values staying
// as they are) when memory does not suffice, the reference mode has no
// picture or the job is cancelled.
Expected<Recomputed> RecomputeStages(const StageSettings& settings, const StageValues& kept,
                                     const RecomputeOptions& options, const ExecutionContext& context);

// The stage values of a texture the model's steps made from settings (the
// dialogs' Create, RenderHeightmap and filter), sharing its raw and filtered
// heights and certificates, and without shading: a recomputation from them
// makes only what a change needs, as from values it made itself. Nullopt
// when the texture is not what settings make there: other waves (drawn
// anew and compared), another water model or filter, heights not kept; and
// when memory does not suffice or the job is cancelled.
std::optional<StageValues> StagesOfTexture(const TWaterTexture& texture, const StageSettings& settings,
                                           const ExecutionContext& context);

// The model's texture of the values, for the dialogs to go on with: it shares
// the heights, certificates and image, and has the shading's lighting.
Expected<std::unique_ptr<TWaterTexture>> TextureOf(const ShadedFrames& shaded);

// The export's other forms as functions of the filtered heights.
Expected<Grey16Frames> HeightSamples16Of(const FilteredHeights& heights, double s, const ExecutionContext& context);
Expected<FloatFrames> HeightFloatsOf(const FilteredHeights& heights, const ExecutionContext& context);
Expected<Grey16Frames> CausticSamples16Of(const FilteredHeights& heights, const CausticsParameters& p,
                                          const ExecutionContext& context);
Expected<FloatFrames> CausticFloatsOf(const FilteredHeights& heights, const CausticsParameters& p,
                                      const ExecutionContext& context);
Expected<MotionFrames> MotionVectorsOf(const FilteredHeights& heights, const ExportSettings& settings,
                                       const ExecutionContext& context);

}  // namespace vundral
