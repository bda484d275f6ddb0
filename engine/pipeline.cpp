#include "engine/pipeline.h"

namespace vundral {

CausticsParameters CausticsOf(const DrawSettings& draw) {
  return CausticsParameters{draw.CausticDepth, draw.CausticHeight, draw.CausticClip, draw.CausticPhotons};
}

Status ApplyBlur(TWaterTexture& texture, BlurKind kind, int radius, const ExecutionContext& context) {
  switch (kind) {
    case BlurKind::kNone:
      return texture.BlurNone(context);
    case BlurKind::kAverage:
      return texture.BlurAV(radius, context);
    case BlurKind::kGauss:
      return texture.BlurGauss(radius, context);
  }
  return Fail(ErrorCode::kUnknownFilter);
}

Status ApplyDraw(TWaterTexture& texture, const DrawSettings& draw, const TImage* reference,
                 const ExecutionContext& context) {
  if (draw.Mode == DrawMode::kHeightmap || draw.Mode == DrawMode::kCaustics)
    return texture.Shade(draw, reference, context);
  if (draw.Mode == DrawMode::kReference && reference == nullptr) return Fail(ErrorCode::kNoReferencePicture);
  // Measuring the slopes takes the first fifth of the bar. A cancel after it
  // leaves MaxDeviation measured anew from the same heights: the same value.
  if (Status s = texture.RenderDeviationmap(context.Part(0.0, 0.2)); !s) return s;
  return texture.Shade(draw, reference, context.Part(0.2, 1.0));
}

}  // namespace vundral
