// Animated WebP: every frame encoded on its own as a whole lossless picture,
// the frames on all of the job's threads, then put together in order by
// libwebp's muxer.
//
// libwebp's WebPAnimEncoder was used before. It works through the frames one
// after another and, to choose how each frame is disposed of, encodes most of
// them twice; measured at 1024 x 1024 x 32 this took ten times the export
// without a preview. Frames that are all key frames, stored whole and never
// blended, need none of that: each is a plain lossless picture, so they can
// be encoded independently and the file's bytes do not depend on how many
// threads there were.
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <vector>

#include "core/worker_threads.h"
#include "io/animation_io.h"
#include "io/atomic_file.h"

namespace vundral {
namespace {

struct MuxDeleter {
  void operator()(WebPMux* m) const { WebPMuxDelete(m); }
};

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

// One encoded frame, a whole VP8L bitstream.
class Encoded {
 public:
  Encoded() { WebPMemoryWriterInit(&writer_); }
  ~Encoded() { WebPMemoryWriterClear(&writer_); }
  Encoded(const Encoded&) = delete;
  Encoded& operator=(const Encoded&) = delete;
  WebPMemoryWriter* Writer() { return &writer_; }
  WebPData Bytes() const { return WebPData{writer_.mem, writer_.size}; }

 private:
  WebPMemoryWriter writer_;
};

enum class FrameResult { kDone, kNoMemory, kRefused, kCancelled };

// libwebp asks between stages and rows whether to go on: a cancel stops a
// frame within milliseconds.
int GoOn(int /*percent*/, const WebPPicture* picture) {
  return static_cast<const ExecutionContext*>(picture->user_data)->Cancelled() ? 0 : 1;
}

FrameResult EncodeFrame(const TPixmap& frame, const WebPConfig& config, const ExecutionContext& context,
                        Encoded* out, WebPEncodingError* error) {
  Picture picture;
  if (!picture.Ok()) return FrameResult::kRefused;
  WebPPicture* p = picture.Get();
  p->use_argb = 1;
  p->width = frame.Width();
  p->height = frame.Height();
  if (!WebPPictureImportRGBA(p, frame.Data(), int(frame.Stride()))) return FrameResult::kNoMemory;
  p->writer = WebPMemoryWrite;
  p->custom_ptr = out->Writer();
  p->progress_hook = GoOn;
  p->user_data = const_cast<ExecutionContext*>(&context);
  if (WebPEncode(&config, p)) return FrameResult::kDone;
  *error = p->error_code;
  if (p->error_code == VP8_ENC_ERROR_USER_ABORT) return FrameResult::kCancelled;
  return p->error_code == VP8_ENC_ERROR_OUT_OF_MEMORY || p->error_code == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY
             ? FrameResult::kNoMemory
             : FrameResult::kRefused;
}

Status Encode(const TImage& frames, const std::string& path, int frameMilliseconds, const ExecutionContext& context,
              ExportTransaction* transaction) {
  const auto failure = [&path](Status reason) { return WithPath(ErrorCode::kCannotWrite, path, std::move(reason)); };
  const auto refused = [&failure](const char* libraryText) { return failure(EncoderFailed(libraryText)); };
  const auto noMemory = [&failure] { return failure(OutOfMemory(MemoryUse::kUnnamed)); };
  if (frames.Frames() <= 0 || frames.Width() <= 0 || frames.Height() <= 0)
    return failure(Fail(ErrorCode::kEmptyPicture));
  if (frames.Width() > WEBP_MAX_DIMENSION || frames.Height() > WEBP_MAX_DIMENSION)
    return failure(Status::Failure(Error(ErrorCode::kTooLargeForWebp).Sized(frames.Width(), frames.Height())));

  WebPConfig config;
  // libwebp's fastest lossless level (cwebp -z 0): a fixed set of transforms
  // and no search among them. Higher levels make files about 40 % smaller at
  // 5 to 15 times the time; a preview is written with every export, so the
  // time weighs more. Lossless at every level: the pixels are the same.
  if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, 0)) return refused("libwebp version mismatch");
  // Keeps the colour under fully transparent pixels instead of tidying it.
  config.exact = 1;
  // The frames already use every thread.
  config.thread_level = 0;

  const int count = frames.Frames();
  std::vector<Encoded> encoded(static_cast<std::size_t>(count));
  std::atomic<int> next{0};
  std::atomic<bool> stop{false};
  std::atomic<int> outcome{int(FrameResult::kDone)};
  WebPEncodingError libraryError = VP8_ENC_OK;
  std::atomic<bool> errorKept{false};
  const int threads = worker_threads::InTask() ? 1 : std::max(1, std::min(context.ThreadCount(), count));
  worker_threads::Run(threads, [&](int) {
    for (int i = next.fetch_add(1); i < count && !stop; i = next.fetch_add(1)) {
      if (context.Cancelled()) {
        stop = true;
        return;
      }
      WebPEncodingError error = VP8_ENC_OK;
      const FrameResult r = EncodeFrame(frames.Frame(i), config, context, &encoded[std::size_t(i)], &error);
      if (r == FrameResult::kDone) continue;
      stop = true;
      if (!errorKept.exchange(true)) {
        libraryError = error;
        outcome = int(r);
      }
      return;
    }
  });
  if (context.Cancelled()) return Cancelled();
  if (FrameResult(outcome.load()) == FrameResult::kNoMemory) return noMemory();
  if (FrameResult(outcome.load()) == FrameResult::kRefused)
    return refused(libraryError == VP8_ENC_ERROR_BAD_DIMENSION ? "bad dimension" : "the WebP encoder failed");

  std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxNew());
  if (!mux) return noMemory();
  // The white background and loop count 0 WebPAnimEncoder wrote; the
  // background is never seen, as every frame covers the canvas unblended.
  const WebPMuxAnimParams params{0xFFFFFFFFu, 0};
  if (WebPMuxSetCanvasSize(mux.get(), frames.Width(), frames.Height()) != WEBP_MUX_OK ||
      WebPMuxSetAnimationParams(mux.get(), &params) != WEBP_MUX_OK)
    return refused("the WebP muxer refused the canvas");
  for (int i = 0; i < count; ++i) {
    WebPMuxFrameInfo frame{};
    frame.bitstream = encoded[std::size_t(i)].Bytes();
    frame.x_offset = 0;
    frame.y_offset = 0;
    frame.duration = frameMilliseconds;
    frame.id = WEBP_CHUNK_ANMF;
    // Every frame whole and drawn over nothing: decoded, it is the frame
    // exactly, transparent pixels included.
    frame.dispose_method = WEBP_MUX_DISPOSE_NONE;
    frame.blend_method = WEBP_MUX_NO_BLEND;
    // copy_data 0: the encoded frames outlive the muxer.
    const WebPMuxError pushed = WebPMuxPushFrame(mux.get(), &frame, 0);
    if (pushed == WEBP_MUX_MEMORY_ERROR) return noMemory();
    if (pushed != WEBP_MUX_OK) return refused("the WebP muxer refused a frame");
  }
  Data data;
  const WebPMuxError assembled = WebPMuxAssemble(mux.get(), data.Get());
  if (assembled == WEBP_MUX_MEMORY_ERROR) return noMemory();
  if (assembled != WEBP_MUX_OK) return refused("the WebP muxer cannot assemble the file");
  if (context.Cancelled()) return Cancelled();
  return WriteFileAtomically(path, data.Get()->bytes, data.Get()->size, transaction);
}

}  // namespace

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
