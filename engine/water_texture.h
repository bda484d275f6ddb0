// The texture model: one texture with its generation parameters, its waves,
// its animation frames, the value ranges derived from the frames, the
// parameters of the last lit-colour shading, and the animation image.
//
// Pipeline of one texture:
//   1 Create  2 RenderHeightmap  3 BlurNone/BlurGauss/BlurAV
//   4 RenderDeviationmap (before every slope-based shading)
//   5 DrawHeightmap / DrawNormalMap / DrawReflection / DrawTexture
//   6 SaveStrip / SaveFrames
// The engine does not check that the steps before an operation have run.
// The dialogs walk these steps one by one; the command-line tool and the
// Werkbank make the same values as stage values (engine/stages.h), which
// share their fields with the textures made of them (TextureOf).
//
// Heights are stored row by row: texel [x, y] is element x + y * Width. The
// slopes (forward differences toward the right and the lower neighbour,
// wrapping) are made from the heights where a shading uses them; only their
// largest magnitude, MaxDeviation, is kept.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/big_buffer.h"
#include "core/execution_context.h"
#include "engine/disc_filter.h"
#include "engine/lit_ramp.h"
#include "engine/random_source.h"
#include "core/pixmap.h"
#include "core/status.h"

namespace vundral {

class TWaterTexture;
struct TFrame;
class HeightCertificate;
struct DrawSettings;
struct OceanSource;

// Which way a normal map's red and green point. kClassic is the draw
// dialog's own; kOpenGl flips x (+X right, +Y up: OpenGL engines, Blender,
// Unity, Godot), kDirectX flips x and y (+Y down: DirectX engines, Unreal).
enum class NormalConvention { kClassic, kOpenGl, kDirectX };

// Big arrays: see core/big_buffer.h.
using HeightField = BigArray<double>;

// The ten generation parameters, in the order Create takes them.
struct WaterParameters {
  std::int32_t Width = 128;
  std::int32_t Height = 128;
  std::int32_t Frames = 8;
  std::int32_t Waves = 50;
  std::int32_t WaveSizeMin = 32;
  std::int32_t WaveSizeMax = 64;
  double WaveSpeedMin = 1.0;
  double WaveSpeedMax = 2.0;
  std::int32_t WaveDirectionMin = 0;
  std::int32_t WaveDirectionMax = 360;

  bool operator==(const WaterParameters&) const = default;
};

struct TWave {
  const TWaterTexture* Texture = nullptr;  // does not own
  std::int32_t PosX = 0;
  std::int32_t PosY = 0;
  double Offset = 0.0;
  std::int32_t Size = 0;
  std::int32_t Direction = 0;
  double Speed = 0.0;

  // Draws the six fields from random, in their fixed order.
  static TWave Create(const TWaterTexture& texture, RandomSource& random);
  // The same from the parameters alone; Texture stays null until the wave
  // is given to a texture.
  static TWave Create(const WaterParameters& p, RandomSource& random);
  // Adds this wave's contribution for the frame into its RawData.
  void Render(TFrame& frame) const;
};

struct TFrame {
  TWaterTexture* Texture = nullptr;  // does not own
  std::int32_t Index = 0;
  // Raw heights: the sum of all wave contributions.
  std::shared_ptr<HeightField> RawData;
  // Filtered heights; after BlurNone the very array of RawData.
  std::shared_ptr<const HeightField> Heightmap;
  // After a filter by the FFT method: what makes the shadings' pixels those
  // of the direct method (height_certificate.h). It keeps the raw heights
  // it sums from, also when RawData is released. Null otherwise.
  std::shared_ptr<const HeightCertificate> Certificate;

  // Certificate when it covers Heightmap as it is now and not every height
  // is exact; null otherwise.
  const HeightCertificate* CertificateOfHeights() const;

  void RenderHeightmap();
  void BlurNone();
  // Folds this frame's heights into the texture's MinHeight and MaxHeight.
  void GetMinMaxHeight();
  // Raises the texture's MaxDeviation to this frame's largest slope.
  void RenderDeviationmap();
  // The largest absolute slope component of the frame, from the heights.
  double LargestSlope() const;
  // The same over the slopes of rows firstRow..lastRow - 1 only (the
  // largest of these over bands of rows is the frame's).
  double LargestSlope(int firstRow, int lastRow) const;
  // The slopes of row y, Width values each: dX[x] = h[x, y] - h[x + 1, y],
  // dY[x] = h[x, y] - h[x, y + 1], neighbours wrapping around.
  void SlopesOfRow(int y, double* dX, double* dY) const;
};

// The lit-colour shading's lighting: the values DrawReflection takes, and its
// two colours also split into bases and differences, as the ramp reads them.
struct ReflectionLighting : LitRamp::Colours {
  double DeviationFactor = 0.0;
  double LightX = 0.0;
  double LightY = 0.0;
  double LightIntensity = 0.0;
  Argb ColorAmbient = 0;
  Argb ColorLight = 0;

  static ReflectionLighting From(double deviationFactor, double lightX, double lightY, double lightIntensity,
                                 Argb colorAmbient, Argb colorLight);
};

// Everything a texture is but its image, as one value: a texture that
// shares the heights of another (TWaterTexture::SharingFields) copies it
// whole, so no list of fields is written out twice.
struct TextureFields : public WaterParameters, public ReflectionLighting {
  std::vector<TFrame> Frame;
  std::vector<TWave> Wave;
  double MinHeight = 0.0;
  double MaxHeight = 0.0;
  double MaxDeviation = 0.0;
  double PhasePerFrame = 0.0;
  // The filter the heights went through (radius 0: none, or none yet), for
  // the steps that filter other fields of the texture as its heights.
  DiscKernel FilterKernel = DiscKernel::kAverage;
  std::int32_t FilterRadius = 0;
  DiscFilterMethod FilterMethod = DiscFilterMethod::kDirect;
  // Set when the ocean made the raw heights (engine/ocean.h); null for the
  // circular waves.
  std::shared_ptr<const OceanSource> Ocean;
};

// A texture is made from its parameters and keeps them as one value, and
// the lighting of its last lit-colour shading as another: the model and the
// dialogs read each by its own name (texture.Width, texture.LightX), and
// whoever compares them takes the whole value (Parameters(), Lighting()).
//
// The animation image, once made, is never drawn over: a new shading makes
// a new image. So an image (and the heights, which no step writes once
// made) can be shared read-only with the engine's stage values
// (engine/stages.h).
class TWaterTexture : public TextureFields {
 public:
  std::shared_ptr<const TImage> Image;

  // Makes the texture: waves drawn from random (all random draws of a
  // texture happen here, twelve steps per wave), frames with zero-filled raw
  // heights. Fails, drawing nothing, when the texture's pipeline would not
  // fit in memory or the job is cancelled.
  static Expected<std::unique_ptr<TWaterTexture>> Create(const WaterParameters& p, RandomSource& random,
                                                         const ExecutionContext& context);

  // Waves given instead of drawn: the texture of p with these waves (their
  // Texture set to it) and zero-filled raw heights. Fails when the pipeline
  // would not fit in memory or the job is cancelled.
  static Expected<std::unique_ptr<TWaterTexture>> WithWaves(const WaterParameters& p, std::vector<TWave> waves,
                                                            const ExecutionContext& context);

  // A texture with every field of this one, sharing its raw and filtered
  // heights, certificates and image. Fails when memory does not suffice.
  Expected<std::unique_ptr<TWaterTexture>> SharingFields() const;

  TWaterTexture(const TWaterTexture&) = delete;
  TWaterTexture& operator=(const TWaterTexture&) = delete;

  const WaterParameters& Parameters() const { return *this; }
  // Zero until the first DrawReflection has completed.
  const ReflectionLighting& Lighting() const { return *this; }
  void SetLighting(const ReflectionLighting& lighting) { static_cast<ReflectionLighting&>(*this) = lighting; }

  // The shading of draw into a new image (every mode, the caustics too),
  // which replaces the old one once complete; for the lit-colour shading the
  // lighting is kept with it. MaxDeviation must be measured for the
  // slope-based modes; reference must be given for the reference mode.
  Status Shade(const DrawSettings& draw, const TImage* reference, const ExecutionContext& context);

  // Operations that allocate return a failure when memory does not suffice;
  // each returns Cancelled() soon after the context's token is set. A failed
  // or cancelled filter leaves the texture as it was, and so does a shading
  // pass when the old and the new image fit in memory together (otherwise
  // the old one is released first, and a failure leaves no image). After a
  // failed or cancelled RenderHeightmap the raw heights are incomplete: such
  // a texture is to be discarded.
  Status RenderHeightmap(const ExecutionContext& context);
  Status BlurNone();
  // The same, the heights' range measured on the context's threads (the
  // very MinHeight and MaxHeight of BlurNone()).
  Status BlurNone(const ExecutionContext& context);
  Status BlurGauss(int radius, const ExecutionContext& context);
  Status BlurAV(int radius, const ExecutionContext& context);
  // BlurGauss or BlurAV by the method given instead of the one the cost
  // estimate picks; the pixels are the same either way.
  Status BlurWithMethod(DiscKernel kernel, int radius, DiscFilterMethod method, const ExecutionContext& context);
  // MaxDeviation: the largest absolute slope component of all frames.
  Status RenderDeviationmap(const ExecutionContext& context);
  Status DrawHeightmap(double s, const ExecutionContext& context);
  Status DrawNormalMap(double s, const ExecutionContext& context);
  Status DrawNormalMap(double s, NormalConvention convention, const ExecutionContext& context);
  Status DrawReflection(double deviationFactor, double lightX, double lightY, double lightIntensity, Argb colorAmbient,
                        Argb colorLight, const ExecutionContext& context);
  Status DrawTexture(double s, const TImage& picture, const ExecutionContext& context);
  // Writes path + ".png": all frames side by side.
  Status SaveStrip(const std::string& path, const ExecutionContext& context) const;
  // Writes prefix + frame number + ".png" for every frame; goes on after a
  // failure and reports every file that could not be written.
  Status SaveFrames(const std::string& prefix, const ExecutionContext& context) const;

  // Frees the raw and filtered heights of every frame and
  // keeps the animation image, for a caller that only exports from here on:
  // no step but the export may follow.
  void ReleaseFields();
  // Frees the raw heights, which only a second filter would read, for a
  // caller that filters once (after BlurNone the heights stay, as the
  // filtered ones): no filter may follow. The shading then finds the
  // memory it needs already in use by the process, which is cheaper than
  // fresh memory, and the peak is lower. After a filter by the FFT method
  // the frames' certificates keep the raw heights until ReleaseFields: the
  // shadings sum the few texels in doubt from them.
  void ReleaseRawHeights();

 private:
  TWaterTexture() = default;
  static std::unique_ptr<TWaterTexture> Empty() { return std::unique_ptr<TWaterTexture>(new TWaterTexture()); }
  static Expected<std::unique_ptr<TWaterTexture>> MadeWith(const WaterParameters& p, std::vector<TWave>* waves,
                                                           RandomSource* random, const ExecutionContext& context);
};

}  // namespace vundral
