// Animated previews of the frames: every frame in order, each shown for the
// same time, looping forever, at full frame size. Both are written through a
// temporary file (see atomic_file.h); errors name the path and the reason.
// Both encode on the context's threads, and their bytes do not depend on how
// many there are. A cancel (checked between frames and inside long frames)
// gives Cancelled() and leaves the target as it was.
#pragma once

#include <string>

#include "core/execution_context.h"
#include "core/pixmap.h"
#include "core/status.h"

namespace vundral {

class ExportTransaction;

// Both check the context's cancel token before they encode and before they
// write; a cancel gives Cancelled() and leaves no file. With a transaction
// the file is staged in it, as the PNG writers of image_io.h do.

// Lossless animated WebP, loop count 0: every frame a whole lossless picture
// (libwebp's fastest lossless level), stored unblended, so that decoded every
// frame is the frame exactly, alpha and the colour under it included. A
// single frame is stored as a still picture: libwebp's muxer turns an
// animation of one whole-canvas frame into one, whatever it is asked.
Status SaveAnimationAsWebp(const TImage& frames, const std::string& path, int frameMilliseconds,
                           const ExecutionContext& context, ExportTransaction* transaction = nullptr);

// Animated GIF (NETSCAPE2.0 loop 0) with one palette of at most 256 colours
// for the whole animation, made by libimagequant from a histogram in which
// every pixel weighs the same, without dithering, so that flat water keeps
// its colour from frame to frame: a colour has one index in every frame.
// With transparency, pixels whose alpha is below 128 get the transparent
// index; otherwise alpha is ignored. The delay is rounded down to GIF's
// hundredths of a second.
Status SaveAnimationAsGif(const TImage& frames, const std::string& path, int frameMilliseconds, bool transparency,
                          const ExecutionContext& context, ExportTransaction* transaction = nullptr);

}  // namespace vundral
