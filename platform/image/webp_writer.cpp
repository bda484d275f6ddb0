// Animated WebP through libwebp's animation encoder, lossless.
#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>
#include <new>

#include "platform/image/animation_io.h"
#include "platform/image/atomic_file.h"

namespace vundral {
namespace {

// Lets unique_ptr free the encoder with libwebp's own function on every early return from Encode.
struct EncoderDeleter {
  void operator()(WebPAnimEncoder* e) const { WebPAnimEncoderDelete(e); }
};

// Owns a WebPPicture and frees whatever WebPPictureImportRGBA allocated in it. Init can fail on a
// library version mismatch, so ok_ records that failure. Copying is deleted because two copies
// would free the same pixels.
class Picture {
 public:
  Picture() { ok_ = WebPPictureInit(&picture_) != 0; }
  ~Picture() { WebPPictureFree(&picture_); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  bool Ok() const { return ok_; }
  WebPPicture* Get() { return &picture_; }

 private:
  WebPPicture picture_;
  bool ok_ = false;
};

// Owns the assembled WebP bytes and clears them when it goes out of scope, after
// WriteFileAtomically has used them.
class Data {
 public:
  Data() { WebPDataInit(&data_); }
  ~Data() { WebPDataClear(&data_); }
  Data(const Data&) = delete;
  Data& operator=(const Data&) = delete;
  WebPData* Get() { return &data_; }

 private:
  WebPData data_;
};

// Frames are added at timestamps 0, frameMilliseconds, 2 x frameMilliseconds and so on; a final
// add with no frame sets the duration of the last one. For example, 3 frames at 100 ms are added
// at 0, 100 and 200, and the closing call at 300.
Status Encode(const TImage& frames, const std::string& path, int frameMilliseconds, const ExecutionContext& context,
              ExportTransaction* transaction) {
  const auto failure = [&path](Status reason) { return WithPath(ErrorCode::kCannotWrite, path, std::move(reason)); };
  const auto refused = [&failure](const char* libraryText) { return failure(EncoderFailed(libraryText)); };
  const auto noMemory = [&failure] { return failure(OutOfMemory(MemoryUse::kUnnamed)); };
  if (frames.Frames() <= 0 || frames.Width() <= 0 || frames.Height() <= 0)
    return failure(Fail(ErrorCode::kEmptyPicture));
  // libwebp cannot store a side longer than WEBP_MAX_DIMENSION, so a larger canvas is refused with
  // its size before any encoding work.
  if (frames.Width() > WEBP_MAX_DIMENSION || frames.Height() > WEBP_MAX_DIMENSION)
    return failure(Status::Failure(Error(ErrorCode::kTooLargeForWebp).Sized(frames.Width(), frames.Height())));

  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options)) return refused("libwebp version mismatch");
  // A loop count of 0 makes the animation repeat forever.
  options.anim_params.loop_count = 0;
  // Every frame a key frame: each is stored whole and decodes to itself
  // without blending over the one before, which keeps transparent pixels
  // exact.
  options.kmin = 0;
  options.kmax = 1;
  // Keeps every frame lossless instead of letting the encoder pick lossy coding for some of them.
  options.allow_mixed = 0;
  WebPConfig config;
  if (!WebPConfigInit(&config)) return refused("libwebp version mismatch");
  config.lossless = 1;
  // Keeps the colour under fully transparent pixels instead of tidying it.
  config.exact = 1;
  // In lossless mode, method and quality trade encoding time against file size; the pixels come
  // out the same either way.
  config.method = 4;
  config.quality = 75;

  std::unique_ptr<WebPAnimEncoder, EncoderDeleter> encoder(
      WebPAnimEncoderNew(frames.Width(), frames.Height(), &options));
  // A null encoder from WebPAnimEncoderNew is reported as running out of memory.
  if (!encoder) return noMemory();
  int timestamp = 0;
  for (int i = 0; i < frames.Frames(); ++i) {
    Picture picture;
    if (!picture.Ok()) return refused("libwebp version mismatch");
    WebPPicture* p = picture.Get();
    // use_argb, width and height must be set before the import, which allocates the picture's
    // pixels from them.
    p->use_argb = 1;
    p->width = frames.Width();
    p->height = frames.Height();
    const TPixmap& frame = frames.Frame(i);
    if (!WebPPictureImportRGBA(p, frame.Data(), int(frame.Stride()))) return noMemory();
    if (!WebPAnimEncoderAdd(encoder.get(), p, timestamp, &config))
      return refused(WebPAnimEncoderGetError(encoder.get()));
    timestamp += frameMilliseconds;
  }
  // The closing add with a null frame ends the animation at this timestamp.
  if (!WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr))
    return refused(WebPAnimEncoderGetError(encoder.get()));
  Data data;
  if (!WebPAnimEncoderAssemble(encoder.get(), data.Get())) return refused(WebPAnimEncoderGetError(encoder.get()));
  // Cancellation is only checked again after assembly, so an encode already under way runs to
  // here, but nothing is written.
  if (context.Cancelled()) return Cancelled();
  return WriteFileAtomically(path, data.Get()->bytes, data.Get()->size, transaction);
}

}  // namespace

// Checks cancellation before any work. A std::bad_alloc thrown while encoding is turned into an
// out-of-memory status naming path.
Status SaveAnimationAsWebp(const TImage& frames, const std::string& path, int frameMilliseconds,
                           const ExecutionContext& context, ExportTransaction* transaction) {
  if (context.Cancelled()) return Cancelled();
  try {
    return Encode(frames, path, frameMilliseconds, context, transaction);
  } catch (const std::bad_alloc&) {
    return WithPath(ErrorCode::kCannotWrite, path, OutOfMemory(MemoryUse::kUnnamed));
  }
}

}  // namespace vundral
