#include "engine/pipeline.h"

namespace vundral {

CausticsParameters CausticsOf(const DrawSettings& draw) {
  return CausticsParameters{draw.CausticDepth, draw.CausticHeight, draw.CausticClip, draw.CausticPhotons};
}

Status ApplyBlur(TWaterTexture& texture, BlurKind kind, int radius, const Progress& progress) {
  switch (kind) {
    case BlurKind::kNone:
      return texture.BlurNone();
    case BlurKind::kAverage:
      return texture.BlurAV(radius, progress);
    case BlurKind::kGauss:
      return texture.BlurGauss(radius, progress);
  }
  return Fail(ErrorCode::kUnknownFilter);
}

Status ApplyDraw(TWaterTexture& texture, const DrawSettings& draw, const TImage* reference,
                 const Progress& progress) {
  // The slope map takes the first fifth of the bar where a mode needs one.
  auto part = [&](double from, double to) -> Progress {
    if (!progress) return {};
    return [&progress, from, to](double f) { progress(from + (to - from) * f); };
  };
  if (draw.Mode == DrawMode::kHeightmap) return texture.DrawHeightmap(draw.Strength, progress);
  if (draw.Mode == DrawMode::kCaustics) {
    // The old image is released first where both would not fit.
    ExecutionContext context;
    context.OnProgress = progress;
    auto image = CausticsImage(texture, CausticsOf(draw), context);
    if (!image && image.AsStatus().Code() == ErrorCode::kOutOfMemory && texture.Image) {
      texture.Image.reset();
      image = CausticsImage(texture, CausticsOf(draw), context);
    }
    if (!image) return image.AsStatus();
    texture.Image = std::move(image).Value();
    return Status::Success();
  }

  if (draw.Mode == DrawMode::kReference && reference == nullptr)
    return Fail(ErrorCode::kNoReferencePicture);
  // The slopes are made where they are shaded: no slope map is stored.
  if (Status s = texture.MeasureSlopes(part(0.0, 0.2)); !s) return s;
  switch (draw.Mode) {
    case DrawMode::kNormalMap:
      return texture.DrawNormalMap(draw.Strength, draw.Normals, part(0.2, 1.0));
    case DrawMode::kTexture:
      return texture.DrawReflection(draw.Strength, draw.LightX, draw.LightY, draw.LightIntensity,
                                    draw.Ambient, draw.Light, part(0.2, 1.0));
    case DrawMode::kReference:
      return texture.DrawTexture(draw.Strength, *reference, part(0.2, 1.0));
    case DrawMode::kHeightmap:
    case DrawMode::kCaustics:
      break;
  }
  return Fail(ErrorCode::kUnknownDrawingMode);
}

}  // namespace vundral
