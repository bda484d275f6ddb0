// Animated GIF: one palette for all frames from libimagequant, written by
// giflib into memory and then to the file in one go.
#include <gif_lib.h>
#include <libimagequant.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/image/animation_io.h"
#include "platform/image/atomic_file.h"

namespace vundral {
namespace {

// These deleters let unique_ptr release the libimagequant and giflib objects on every early return
// in Quantise and EncodeGif.
struct AttrDeleter {
  void operator()(liq_attr* a) const { liq_attr_destroy(a); }
};
struct HistogramDeleter {
  void operator()(liq_histogram* h) const { liq_histogram_destroy(h); }
};
struct ImageDeleter {
  void operator()(liq_image* i) const { liq_image_destroy(i); }
};
struct ResultDeleter {
  void operator()(liq_result* r) const { liq_result_destroy(r); }
};
struct MapDeleter {
  void operator()(ColorMapObject* m) const { GifFreeMapObject(m); }
};

// GIF palette indices run from 0 to 255, so -1 cannot be mistaken for an entry.
constexpr int kNoTransparentIndex = -1;

// The palette and every frame's indices.
struct Indexed {
  // Quantise fills all 256 entries, leaving black the ones the quantiser did not use, which
  // matches the 256-entry colour map that EncodeGif builds.
  std::vector<GifColorType> Palette;  // 256 entries
  int TransparentIndex = kNoTransparentIndex;
  // One index byte per pixel, row by row: Width x Height bytes for each frame.
  std::vector<std::vector<std::uint8_t>> Frames;
};

// Pixels as the quantiser should see them: opaque, or with transparency
// either fully transparent (alpha below 128) or opaque.
std::vector<std::uint8_t> Prepared(const TPixmap& frame, bool transparency) {
  // The loop steps four bytes per pixel on a copy, so the caller's frame is never changed. With
  // transparency, a pixel of alpha 100 becomes (0,0,0,0). Without transparency, it keeps its
  // colour and gets alpha 255.
  std::vector<std::uint8_t> rgba(frame.Data(), frame.Data() + frame.ByteSize());
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    if (transparency && rgba[i + 3] < 128) {
      std::memset(&rgba[i], 0, 4);
    } else {
      rgba[i + 3] = 255;
    }
  }
  return rgba;
}

// All frames feed one histogram, so every frame shares one palette. Each frame is then remapped to
// indices, and transparency is settled last. The function returns false with *error set.
bool Quantise(const TImage& frames, bool transparency, Indexed* out, Status* error) {
  std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
  if (!attr) return *error = OutOfMemory(MemoryUse::kUnnamed), false;
  liq_set_max_colors(attr.get(), 256);
  std::unique_ptr<liq_histogram, HistogramDeleter> histogram(liq_histogram_create(attr.get()));
  if (!histogram) return *error = OutOfMemory(MemoryUse::kUnnamed), false;

  const int w = frames.Width(), h = frames.Height();
  // pixels is read again in the transparency pass. Moving an inner vector while pixels grows keeps
  // its buffer, so the data pointers given to earlier images stay valid.
  std::vector<std::vector<std::uint8_t>> pixels;
  std::vector<std::unique_ptr<liq_image, ImageDeleter>> images;
  for (int i = 0; i < frames.Frames(); ++i) {
    pixels.push_back(Prepared(frames.Frame(i), transparency));
    images.emplace_back(liq_image_create_rgba(attr.get(), pixels.back().data(), w, h, 0));
    if (!images.back() || liq_histogram_add_image(histogram.get(), attr.get(), images.back().get()) != LIQ_OK)
      return *error = EncoderFailed("libimagequant cannot build the palette"), false;
  }
  liq_result* raw = nullptr;
  if (liq_histogram_quantize(histogram.get(), attr.get(), &raw) != LIQ_OK || !raw)
    return *error = EncoderFailed("libimagequant cannot build the palette"), false;
  std::unique_ptr<liq_result, ResultDeleter> result(raw);
  // Dithering would move its noise pattern from frame to frame.
  liq_set_dithering_level(result.get(), 0.0f);

  // Sizes are computed in size_t: a 65535 x 65535 frame has more pixels than an int can hold.
  out->Frames.assign(std::size_t(frames.Frames()), std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h)));
  for (int i = 0; i < frames.Frames(); ++i) {
    std::vector<std::uint8_t>& indices = out->Frames[std::size_t(i)];
    if (liq_write_remapped_image(result.get(), images[std::size_t(i)].get(), indices.data(), indices.size()) !=
        LIQ_OK)
      return *error = EncoderFailed("libimagequant cannot map the colours"), false;
  }
  // The quantiser may return fewer than 256 entries; the remaining entries stay black and count as
  // not opaque.
  const liq_palette* palette = liq_get_palette(result.get());
  out->Palette.assign(256, GifColorType{0, 0, 0});
  std::vector<bool> opaque(256, false);
  // The first entry with alpha below 128 becomes the transparent index, and any later such entries
  // are only marked as not opaque.
  for (unsigned i = 0; i < palette->count && i < 256; ++i) {
    out->Palette[i] = GifColorType{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
    opaque[i] = palette->entries[i].a >= 128;
    if (!opaque[i] && out->TransparentIndex == kNoTransparentIndex) out->TransparentIndex = int(i);
  }
  if (!transparency) return true;
  if (out->TransparentIndex == kNoTransparentIndex) {
    // No entry came out transparent: a free one takes the part.
    if (palette->count >= 256) return true;
    // For example, with 200 entries index 200 is taken; it is black and no pixel was mapped to it.
    out->TransparentIndex = int(palette->count);
  }

  // Transparency is decided by the frame's alpha alone, whatever entry the
  // quantiser picked: alpha below 128 takes the transparent index, every
  // other pixel an opaque entry.
  for (std::size_t f = 0; f < out->Frames.size(); ++f) {
    const std::vector<std::uint8_t>& rgba = pixels[f];
    std::vector<std::uint8_t>& indices = out->Frames[f];
    for (std::size_t k = 0; k < indices.size(); ++k) {
      const std::uint8_t* p = &rgba[4 * k];
      if (p[3] < 128) {
        indices[k] = std::uint8_t(out->TransparentIndex);
      } else if (!opaque[indices[k]]) {
        // If no entry is opaque, the pixel falls back to index 0.
        int best = 0;
        long bestDistance = -1;
        for (unsigned e = 0; e < palette->count && e < 256; ++e) {
          if (!opaque[e]) continue;
          const GifColorType& c = out->Palette[e];
          const long dr = long(c.Red) - p[0], dg = long(c.Green) - p[1], db = long(c.Blue) - p[2];
          const long d = dr * dr + dg * dg + db * db;
          if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = int(e);
        }
        indices[k] = std::uint8_t(best);
      }
    }
  }
  return true;
}

// giflib ignores the result of some of its writes (the screen descriptor's),
// so a write that failed for lack of memory is remembered here: the file
// would otherwise come out with bytes missing.
struct GifSink {
  std::vector<std::uint8_t>* Bytes;
  // Once set, Failed stays set, and every later write is refused, so the output cannot continue
  // after a gap.
  bool Failed = false;
};

// This is giflib's output callback. Returning 0 instead of count reports the write as failed.
int AppendBytes(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* sink = static_cast<GifSink*>(gif->UserData);
  if (sink->Failed) return 0;
  try {
    sink->Bytes->insert(sink->Bytes->end(), bytes, bytes + count);
  } catch (const std::bad_alloc&) {
    sink->Failed = true;
    return 0;
  }
  return count;
}

bool EncodeGif(const TImage& frames, const Indexed& indexed, int frameMilliseconds, std::vector<std::uint8_t>* out,
               std::string* error) {
  int code = 0;
  GifSink sink{out};
  GifFileType* gif = EGifOpen(&sink, AppendBytes, &code);
  if (!gif) return *error = GifErrorString(code), false;
  // The error code is read from g before EGifCloseFile is called.
  const auto fail = [&](GifFileType* g) {
    *error = GifErrorString(g->Error);
    int ignored = 0;
    EGifCloseFile(g, &ignored);
    return false;
  };
  std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(256, indexed.Palette.data()));
  if (!map) return fail(gif);
  // true selects GIF89, which the application and graphics-control extensions need.
  EGifSetGifVersion(gif, true);
  if (EGifPutScreenDesc(gif, frames.Width(), frames.Height(), 8, 0, map.get()) != GIF_OK) return fail(gif);

  // Loop forever: the NETSCAPE2.0 application block with count 0.
  static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForever[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif, sizeof kNetscape, kNetscape) != GIF_OK ||
      EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever) != GIF_OK ||
      EGifPutExtensionTrailer(gif) != GIF_OK)
    return fail(gif);

  GraphicsControlBlock control{};
  // Disposing to the background clears each frame before the next one is drawn, so the old picture
  // does not show through the new frame's transparent pixels.
  control.DisposalMode = indexed.TransparentIndex != kNoTransparentIndex ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  // GIF delays count hundredths of a second, and integer division truncates: 100 ms gives 10, 45
  // ms gives 4, and anything under 10 ms gives 0.
  control.DelayTime = frameMilliseconds / 10;
  control.TransparentColor = indexed.TransparentIndex != kNoTransparentIndex ? indexed.TransparentIndex
                                                                              : NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  // Every frame has the same delay and transparency, so the extension is encoded once and repeated
  // for each frame.
  EGifGCBToExtension(&control, extension);
  for (const std::vector<std::uint8_t>& indices : indexed.Frames) {
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK ||
        EGifPutImageDesc(gif, 0, 0, frames.Width(), frames.Height(), false, nullptr) != GIF_OK)
      return fail(gif);
    for (int y = 0; y < frames.Height(); ++y) {
      // EGifPutLine takes a non-const pointer; each row is Width bytes into the frame's indices.
      auto* row = const_cast<GifPixelType*>(indices.data() + std::size_t(y) * std::size_t(frames.Width()));
      if (EGifPutLine(gif, row, frames.Width()) != GIF_OK) return fail(gif);
    }
  }
  if (EGifCloseFile(gif, &code) != GIF_OK) return *error = GifErrorString(code), false;
  // Failed is checked after closing because closing writes the last bytes, and giflib may ignore
  // the result of a write.
  if (sink.Failed) return *error = GifErrorString(E_GIF_ERR_WRITE_FAILED), false;
  return true;
}

Status Save(const TImage& frames, const std::string& path, int frameMilliseconds, bool transparency,
            const ExecutionContext& context, ExportTransaction* transaction) {
  const auto failure = [&path](Status reason) { return WithPath(ErrorCode::kCannotWrite, path, std::move(reason)); };
  if (frames.Frames() <= 0 || frames.Width() <= 0 || frames.Height() <= 0)
    return failure(Fail(ErrorCode::kEmptyPicture));
  // GIF stores width and height in 16 bits.
  if (frames.Width() > 65535 || frames.Height() > 65535)
    return failure(Status::Failure(Error(ErrorCode::kTooLargeForGif).Sized(frames.Width(), frames.Height())));
  Status quantised;
  Indexed indexed;
  if (!Quantise(frames, transparency, &indexed, &quantised)) return failure(quantised);
  std::string error;
  std::vector<std::uint8_t> bytes;
  if (!EncodeGif(frames, indexed, frameMilliseconds, &bytes, &error)) {
    // giflib writes into memory here: a failed write can only mean that the
    // buffer could not grow.
    if (error == GifErrorString(E_GIF_ERR_WRITE_FAILED) || error == GifErrorString(E_GIF_ERR_DISK_IS_FULL))
      return failure(OutOfMemory(MemoryUse::kUnnamed));
    return failure(EncoderFailed(error));
  }
  // Cancellation is checked after the costly encoding and before the target is touched, so a
  // cancel leaves the file as it was.
  if (context.Cancelled()) return Cancelled();
  return WriteFileAtomically(path, bytes.data(), bytes.size(), transaction);
}

}  // namespace

Status SaveAnimationAsGif(const TImage& frames, const std::string& path, int frameMilliseconds,
                          bool transparency, const ExecutionContext& context, ExportTransaction* transaction) {
  if (context.Cancelled()) return Cancelled();
  try {
    return Save(frames, path, frameMilliseconds, transparency, context, transaction);
  } catch (const std::bad_alloc&) {
    return WithPath(ErrorCode::kCannotWrite, path, OutOfMemory(MemoryUse::kUnnamed));
  }
}

}  // namespace vundral
