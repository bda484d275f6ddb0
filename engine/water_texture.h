// The texture model: one texture with its generation parameters, its waves,
// its animation frames, the value ranges derived from the frames, the
// parameters of the last lit-colour shading, and the animation image.
//
// Pipeline of one texture:
//   1 Create  2 RenderHeightmap  3 BlurNone/BlurGauss/BlurAV
//   4 RenderDeviationmap or MeasureSlopes (before every slope-based shading)
//   5 DrawHeightmap / DrawNormalMap / DrawReflection / DrawTexture
//   6 SaveStrip / SaveFrames
// The engine does not check that the steps before an operation have run.
//
// Heights are stored row by row: texel [x, y] is element x + y * Width. The
// slope map keeps both components of a texel together: [x, y, c] is element
// (x + y * Width) * 2 + c.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/big_buffer.h"
#include "engine/disc_filter.h"
#include "engine/progress.h"
#include "core/pixmap.h"
#include "core/status.h"

namespace vundral {

class TWaterTexture;
struct TFrame;
class HeightCertificate;

// Which way a normal map's red and green point. kClassic is the draw
// dialog's own; kOpenGl flips x (+X right, +Y up: OpenGL engines, Blender,
// Unity, Godot), kDirectX flips x and y (+Y down: DirectX engines, Unreal).
enum class NormalConvention { kClassic, kOpenGl, kDirectX };

// Big arrays: see core/big_buffer.h.
using HeightField = BigArray<double>;
using SlopeMap = BigArray<double>;

struct TWave {
  const TWaterTexture* Texture = nullptr;  // does not own
  std::int32_t PosX = 0;
  std::int32_t PosY = 0;
  double Offset = 0.0;
  std::int32_t Size = 0;
  std::int32_t Direction = 0;
  double Speed = 0.0;

  // Draws the six fields from the random source, in their fixed order.
  static TWave Create(const TWaterTexture& texture);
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
  // Forward differences of Heightmap, with wrap-around.
  SlopeMap Deviationmap;

  void RenderHeightmap();
  void BlurNone();
  void BlurGauss(int radius);
  void BlurAV(int radius);
  // Folds this frame's heights into the texture's MinHeight and MaxHeight.
  void GetMinMaxHeight();
  // Makes the slope map and raises the texture's MaxDeviation.
  void RenderDeviationmap();
  // The largest absolute slope component of the frame, from the heights.
  double LargestSlope() const;
  void DrawHeightmap(double s);
  void DrawDeviationmapAsNormalMap(double s);
  void DrawDeviationmapAsNormalMap(double s, NormalConvention convention);
  void DrawDeviationmapByValues();
  void DrawDeviationmapByTexture(double s, const TImage& picture);
};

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
};

class TWaterTexture {
 public:
  std::vector<TFrame> Frame;
  std::vector<TWave> Wave;
  std::unique_ptr<TImage> Image;
  double MinHeight = 0.0;
  double MaxHeight = 0.0;
  double MaxDeviation = 0.0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Frames = 0;
  std::int32_t Waves = 0;
  std::int32_t WaveSizeMin = 0;
  std::int32_t WaveSizeMax = 0;
  double WaveSpeedMin = 0.0;
  double WaveSpeedMax = 0.0;
  std::int32_t WaveDirectionMin = 0;
  std::int32_t WaveDirectionMax = 0;
  double PhasePerFrame = 0.0;
  double DeviationFactor = 0.0;
  double LightX = 0.0;
  double LightY = 0.0;
  double LightIntensity = 0.0;
  Argb ColorAmbient = 0;
  Argb ColorLight = 0;
  std::int32_t ColorBaseAlpha = 0, ColorBaseRed = 0, ColorBaseGreen = 0, ColorBaseBlue = 0;
  std::int32_t ColorDeltaAlpha = 0, ColorDeltaRed = 0, ColorDeltaGreen = 0, ColorDeltaBlue = 0;

  // Makes the texture: waves drawn from the random source (all random draws
  // of the program happen here), frames with zero-filled raw heights. Fails,
  // drawing nothing, when the texture's pipeline would not fit in memory.
  static Expected<std::unique_ptr<TWaterTexture>> Create(
      std::int32_t width, std::int32_t height, std::int32_t frames, std::int32_t waves,
      std::int32_t waveSizeMin, std::int32_t waveSizeMax, double waveSpeedMin,
      double waveSpeedMax, std::int32_t waveDirectionMin, std::int32_t waveDirectionMax);
  static Expected<std::unique_ptr<TWaterTexture>> Create(const WaterParameters& p);

  TWaterTexture(const TWaterTexture&) = delete;
  TWaterTexture& operator=(const TWaterTexture&) = delete;

  WaterParameters Parameters() const;

  // Operations that allocate return a failure when memory does not suffice.
  // A failed filter or slope map leaves the texture as it was. A failed
  // shading pass leaves it without an animation image (the old image is
  // released first, so that the new one fits where both would not). After a
  // failed RenderHeightmap the raw heights are incomplete: such a texture is
  // to be discarded.
  Status RenderHeightmap(const Progress& progress = {});
  Status BlurNone();
  Status BlurGauss(int radius, const Progress& progress = {});
  Status BlurAV(int radius, const Progress& progress = {});
  // BlurGauss or BlurAV by the method given instead of the one the cost
  // estimate picks; the pixels are the same either way.
  Status BlurWithMethod(DiscKernel kernel, int radius, DiscFilterMethod method,
                        const Progress& progress = {});
  Status RenderDeviationmap(const Progress& progress = {});
  // What RenderDeviationmap finds (MaxDeviation) without keeping the slope
  // maps: it releases them, and the slope-based shadings then make each
  // texel's slopes from the heights where they shade it (the same values,
  // so the same pixels), which saves writing and reading 16 bytes per texel.
  Status MeasureSlopes(const Progress& progress = {});
  Status DrawHeightmap(double s, const Progress& progress = {});
  Status DrawNormalMap(double s, const Progress& progress = {});
  Status DrawNormalMap(double s, NormalConvention convention, const Progress& progress = {});
  Status DrawReflection(double deviationFactor, double lightX, double lightY,
                        double lightIntensity, Argb colorAmbient, Argb colorLight,
                        const Progress& progress = {});
  Status DrawTexture(double s, const TImage& picture, const Progress& progress = {});
  // Writes path + ".png": all frames side by side.
  Status SaveStrip(const std::string& path, const Progress& progress = {}) const;
  // Writes prefix + frame number + ".png" for every frame; goes on after a
  // failure and reports every file that could not be written.
  Status SaveFrames(const std::string& prefix, const Progress& progress = {}) const;

  // Frees the raw and filtered heights and the slope map of every frame and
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
};

}  // namespace vundral
