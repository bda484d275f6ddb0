// The animated preview's pictures: what the preview shows of the frames
// (the output as written, or the lit view of the normal map), how many
// copies of each frame side by side, and how long each frame is shown.
#pragma once

#include <memory>

#include "core/execution_context.h"
#include "core/pixmap.h"
#include "core/status.h"
#include "engine/lit_view.h"
#include "engine/pipeline.h"

namespace vundral {

// The light of the lit preview: LitLight::Towards(LitX, LitY) over the
// base colour LitColor, the other terms the view's own.
LitLight PreviewLight(const ExportSettings& settings);

// The preview's frames of image: null (the image itself) when it shows the
// output in one tile; otherwise a new image of tiles x tiles copies of each frame
// (frame texel (x mod W, y mod H) at (x, y)), each lit by LightFrame with
// the convention when it shows the lit view. The lit view is meant for
// normal maps (FindConflict refuses it in other modes).
Expected<std::shared_ptr<const TImage>> PreviewFrames(const TImage& image,
                                                      const ExportSettings& settings, NormalConvention convention,
                                                      const ExecutionContext& context = {});

// How long a frame of a preview at fps frames per second (1..60) is shown.
// WebP keeps milliseconds: round(1000 / fps). GIF keeps hundredths of a
// second: round(100 / fps) of them, so 10 fps is exact, 30 fps plays 3/100 s
// a frame (33.3 fps) and 60 fps 2/100 s (50 fps), the shortest delay that
// browsers show as it is. Halves round up.
int WebpFrameMilliseconds(int fps);
int GifFrameCentiseconds(int fps);

}  // namespace vundral
