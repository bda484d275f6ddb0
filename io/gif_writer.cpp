// Animated GIF: one palette for all frames from libimagequant, written by
// giflib into memory and then to the file in one go.
//
// Where the time went (1024 x 1024 x 32 in Textur mode, 357 distinct
// colours; perf and timers on the busy 2-core machine): of 13 to 16 s,
// libimagequant's histogram took 7.6 to 10.2 s computing its noise maps frame
// after frame (and kept 16 bytes per pixel of every frame), the remapping
// 3.9 to 4.5 s looking every pixel up in the palette, giflib 1.0 to 1.1 s
// compressing the frames one after another. Now (2.4 s on the same busy
// machine, 0.7 s of processor time)
// - the histogram gets a uniform importance map, libimagequant's own knob,
//   so it only counts colours (every pixel weighs the same, as in
//   libimagequant without its noise map);
// - a colour's palette entry depends on the colour alone, so libimagequant
//   maps each distinct colour once and the frames are mapped through a table;
// - giflib compresses every frame on its own stream on the job's threads, and
//   the frames' bytes are put together in order. Each frame's LZW stream
//   starts afresh, so the file is the one giflib writes frame after frame,
//   whatever the number of threads.
#include <gif_lib.h>
#include <libimagequant.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/worker_threads.h"
#include "io/animation_io.h"
#include "io/atomic_file.h"

namespace vundral {
namespace {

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

constexpr int kNoTransparentIndex = -1;

// A pixel as the quantiser sees it, as the bytes R, G, B, A in memory order:
// opaque, or with transparency either fully transparent (alpha below 128,
// all bytes 0) or opaque.
std::uint32_t Prepared(const std::uint8_t* p, bool transparency) {
  if (transparency && p[3] < 128) return 0;
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(&word);
  bytes[3] = 255;
  return word;
}

// The distinct colours of the frames, and later each one's palette index:
// open addressing on the colour's bits. Water has a few hundred colours in
// millions of pixels; a picture in the reference mode may have many more.
class ColourTable {
 public:
  ColourTable() { Resize(1024); }

  // The slot of colour, added when it is new.
  std::size_t Insert(std::uint32_t colour) {
    std::size_t slot = Probe(colour);
    if (used_[slot]) return slot;
    if (2 * (count_ + 1) > keys_.size()) {
      Resize(2 * keys_.size());
      slot = Probe(colour);
    }
    used_[slot] = 1;
    keys_[slot] = colour;
    ++count_;
    return slot;
  }
  // The value stored for a colour that is in the table.
  std::uint8_t Find(std::uint32_t colour) const { return values_[Probe(colour)]; }
  void Set(std::uint32_t colour, std::uint8_t value) { values_[Probe(colour)] = value; }

  std::size_t Size() const { return count_; }
  template <class F>
  void ForEach(F&& f) const {
    for (std::size_t i = 0; i < keys_.size(); ++i)
      if (used_[i]) f(keys_[i]);
  }

 private:
  std::size_t Probe(std::uint32_t colour) const {
    const std::size_t mask = keys_.size() - 1;
    std::size_t slot = (std::size_t(colour) * 0x9E3779B97F4A7C15ull >> 20) & mask;
    while (used_[slot] && keys_[slot] != colour) slot = (slot + 1) & mask;
    return slot;
  }
  void Resize(std::size_t size) {
    std::vector<std::uint32_t> keys;
    std::vector<std::uint8_t> used;
    keys.swap(keys_);
    used.swap(used_);
    keys_.assign(size, 0);
    used_.assign(size, 0);
    values_.assign(size, 0);
    count_ = 0;
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (used[i]) Insert(keys[i]);
  }

  std::vector<std::uint32_t> keys_;
  std::vector<std::uint8_t> used_;
  std::vector<std::uint8_t> values_;
  std::size_t count_ = 0;
};

void AddColours(const TPixmap& frame, bool transparency, ColourTable* table) {
  const std::uint8_t* p = frame.Data();
  const std::size_t pixels = std::size_t(frame.Width()) * std::size_t(frame.Height());
  bool any = false;
  std::uint32_t last = 0;
  for (std::size_t k = 0; k < pixels; ++k, p += 4) {
    const std::uint32_t c = Prepared(p, transparency);
    // Neighbours often share a colour.
    if (any && c == last) continue;
    table->Insert(c);
    last = c;
    any = true;
  }
}

struct RowSource {
  const TPixmap* Frame;
  bool Transparency;
};

void PreparedRow(liq_color rowOut[], int row, int width, void* user) {
  const auto* source = static_cast<const RowSource*>(user);
  const std::uint8_t* p = source->Frame->Row(row);
  for (int x = 0; x < width; ++x, p += 4) {
    const std::uint32_t c = Prepared(p, source->Transparency);
    std::memcpy(&rowOut[x], &c, 4);
  }
}

int GoOn(float /*percent*/, void* user) { return static_cast<const ExecutionContext*>(user)->Cancelled() ? 0 : 1; }

// The palette, the transparent index and every distinct colour's index.
struct Palette {
  bool Transparency = false;          // as the colours were prepared
  std::vector<GifColorType> Colours;  // 256 entries
  int TransparentIndex = kNoTransparentIndex;
  ColourTable Indices;
};

enum class Outcome { kDone, kCancelled, kFailed };

// libimagequant's histogram of every frame, in frame order.
Outcome AddToHistogram(const TImage& frames, bool transparency, liq_attr* attr, liq_histogram* histogram,
                       const ExecutionContext& context, Status* error) {
  const int w = frames.Width(), h = frames.Height();
  // Every pixel weighs 255, what libimagequant gives it without a noise map;
  // giving a map saves working one out for every frame.
  const std::vector<unsigned char> uniform(std::size_t(w) * std::size_t(h), 255);
  for (int i = 0; i < frames.Frames(); ++i) {
    if (context.Cancelled()) return Outcome::kCancelled;
    RowSource source{&frames.Frame(i), transparency};
    std::unique_ptr<liq_image, ImageDeleter> image(liq_image_create_custom(attr, PreparedRow, &source, w, h, 0));
    if (!image ||
        liq_image_set_importance_map(image.get(), const_cast<unsigned char*>(uniform.data()), uniform.size(),
                                     LIQ_COPY_PIXELS) != LIQ_OK ||
        liq_histogram_add_image(histogram, attr, image.get()) != LIQ_OK) {
      if (context.Cancelled()) return Outcome::kCancelled;
      *error = EncoderFailed("libimagequant cannot build the palette");
      return Outcome::kFailed;
    }
  }
  return Outcome::kDone;
}

Outcome Quantise(const TImage& frames, bool transparency, const ExecutionContext& context, Palette* out,
                 Status* error) {
  std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
  if (!attr) return *error = OutOfMemory(MemoryUse::kUnnamed), Outcome::kFailed;
  liq_set_max_colors(attr.get(), 256);
  liq_attr_set_progress_callback(attr.get(), GoOn, const_cast<ExecutionContext*>(&context));
  std::unique_ptr<liq_histogram, HistogramDeleter> histogram(liq_histogram_create(attr.get()));
  if (!histogram) return *error = OutOfMemory(MemoryUse::kUnnamed), Outcome::kFailed;

  // The histogram goes frame after frame on the first thread while the
  // others list the distinct colours; then all of them merge.
  const int count = frames.Frames();
  const int threads = worker_threads::InTask() ? 1 : std::max(1, std::min(context.ThreadCount(), count));
  std::vector<ColourTable> seen(static_cast<std::size_t>(threads));
  std::atomic<int> next{0};
  Outcome histogramDone = Outcome::kDone;
  worker_threads::Run(threads, [&](int t) {
    if (t == 0) histogramDone = AddToHistogram(frames, transparency, attr.get(), histogram.get(), context, error);
    for (int i = next.fetch_add(1); i < count && !context.Cancelled(); i = next.fetch_add(1))
      AddColours(frames.Frame(i), transparency, &seen[std::size_t(t)]);
  });
  if (context.Cancelled()) return Outcome::kCancelled;
  if (histogramDone != Outcome::kDone) return histogramDone;
  ColourTable& all = seen[0];
  for (std::size_t t = 1; t < seen.size(); ++t) {
    seen[t].ForEach([&all](std::uint32_t c) { all.Insert(c); });
    seen[t] = ColourTable();
  }

  liq_result* raw = nullptr;
  if (liq_histogram_quantize(histogram.get(), attr.get(), &raw) != LIQ_OK || !raw) {
    if (context.Cancelled()) return Outcome::kCancelled;
    return *error = EncoderFailed("libimagequant cannot build the palette"), Outcome::kFailed;
  }
  std::unique_ptr<liq_result, ResultDeleter> result(raw);
  // Dithering would move its noise pattern from frame to frame.
  liq_set_dithering_level(result.get(), 0.0f);

  // The distinct colours, in the order of their bits, as one picture for
  // libimagequant to map (rows of up to 1024, the last filled up with its
  // last colour).
  std::vector<std::uint32_t> colours;
  colours.reserve(all.Size());
  all.ForEach([&colours](std::uint32_t c) { colours.push_back(c); });
  std::sort(colours.begin(), colours.end());
  const std::size_t width = std::min<std::size_t>(colours.size(), 1024);
  const std::size_t height = (colours.size() + width - 1) / width;
  std::vector<std::uint32_t> picture(width * height, colours.back());
  std::copy(colours.begin(), colours.end(), picture.begin());
  std::unique_ptr<liq_image, ImageDeleter> image(
      liq_image_create_rgba(attr.get(), picture.data(), int(width), int(height), 0));
  std::vector<std::uint8_t> mapped(picture.size());
  if (!image || liq_write_remapped_image(result.get(), image.get(), mapped.data(), mapped.size()) != LIQ_OK) {
    if (context.Cancelled()) return Outcome::kCancelled;
    return *error = EncoderFailed("libimagequant cannot map the colours"), Outcome::kFailed;
  }

  const liq_palette* palette = liq_get_palette(result.get());
  out->Colours.assign(256, GifColorType{0, 0, 0});
  std::vector<bool> opaque(256, false);
  for (unsigned i = 0; i < palette->count && i < 256; ++i) {
    out->Colours[i] = GifColorType{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
    opaque[i] = palette->entries[i].a >= 128;
    if (!opaque[i] && out->TransparentIndex == kNoTransparentIndex) out->TransparentIndex = int(i);
  }
  bool transparencyRule = transparency;
  if (transparency && out->TransparentIndex == kNoTransparentIndex) {
    // No entry came out transparent: a free one takes the part.
    if (palette->count >= 256) {
      transparencyRule = false;
    } else {
      out->TransparentIndex = int(palette->count);
    }
  }
  for (std::size_t k = 0; k < colours.size(); ++k) {
    const std::uint32_t colour = colours[k];
    std::uint8_t index = mapped[k];
    if (transparencyRule) {
      // Transparency is decided by the frame's alpha alone, whatever entry
      // the quantiser picked: alpha below 128 takes the transparent index,
      // every other pixel an opaque entry.
      const auto* p = reinterpret_cast<const std::uint8_t*>(&colour);
      if (p[3] < 128) {
        index = std::uint8_t(out->TransparentIndex);
      } else if (!opaque[index]) {
        int best = 0;
        long bestDistance = -1;
        for (unsigned e = 0; e < palette->count && e < 256; ++e) {
          if (!opaque[e]) continue;
          const GifColorType& c = out->Colours[e];
          const long dr = long(c.Red) - p[0], dg = long(c.Green) - p[1], db = long(c.Blue) - p[2];
          const long d = dr * dr + dg * dg + db * db;
          if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = int(e);
        }
        index = std::uint8_t(best);
      }
    }
    all.Set(colour, index);
  }
  out->Indices = std::move(all);
  return Outcome::kDone;
}

// giflib ignores the result of some of its writes (the screen descriptor's),
// so a write that failed for lack of memory is remembered here: the file
// would otherwise come out with bytes missing.
struct GifSink {
  std::vector<std::uint8_t>* Bytes;
  bool Failed = false;
};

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

// A giflib stream into memory that gives its handle back on every path.
class GifStream {
 public:
  GifStream() { gif_ = EGifOpen(&sink_, AppendBytes, &openError_); }
  ~GifStream() {
    if (gif_) Close();
  }
  GifStream(const GifStream&) = delete;
  GifStream& operator=(const GifStream&) = delete;

  GifFileType* Get() { return gif_; }
  std::string Error() const { return GifErrorString(gif_ ? gif_->Error : openError_); }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }
  // A write that found no memory, whether giflib noticed or not.
  bool WriteFailed() const { return sink_.Failed; }
  // Writes the trailer; false with the reason when that fails.
  bool Close(std::string* error = nullptr) {
    int code = 0;
    const bool closed = EGifCloseFile(gif_, &code) == GIF_OK;
    gif_ = nullptr;
    if (!closed && error) *error = GifErrorString(code);
    return closed;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  GifSink sink_{&bytes_};
  int openError_ = 0;
  GifFileType* gif_ = nullptr;
};

// Header, logical screen with the palette: what giflib writes before the
// first extension.
bool PutScreen(GifFileType* gif, int width, int height, const ColorMapObject* map) {
  EGifSetGifVersion(gif, true);
  return EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
}

// One frame's graphic control extension, image descriptor and compressed
// indices, as giflib writes them, or the reason it cannot.
bool EncodeFrame(const TPixmap& frame, const Palette& palette, const ColorMapObject* map,
                 const GifByteType (&control)[4], std::vector<std::uint8_t>* out, std::string* error) {
  GifStream stream;
  GifFileType* gif = stream.Get();
  // A sink that failed could not grow its buffer: giflib's own word for that
  // is its out-of-memory error, whatever the write reported.
  const auto refused = [&] {
    *error = stream.WriteFailed() ? GifErrorString(E_GIF_ERR_NOT_ENOUGH_MEM) : stream.Error();
    return false;
  };
  if (!gif) return refused();
  if (!PutScreen(gif, frame.Width(), frame.Height(), map)) return refused();
  const std::size_t start = stream.Bytes().size();
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_OK ||
      EGifPutImageDesc(gif, 0, 0, frame.Width(), frame.Height(), false, nullptr) != GIF_OK)
    return refused();
  std::vector<GifPixelType> row(std::size_t(frame.Width()));
  for (int y = 0; y < frame.Height(); ++y) {
    const std::uint8_t* p = frame.Row(y);
    std::uint32_t last = 0;
    std::uint8_t lastIndex = 0;
    bool any = false;
    for (int x = 0; x < frame.Width(); ++x, p += 4) {
      const std::uint32_t c = Prepared(p, palette.Transparency);
      if (!any || c != last) lastIndex = palette.Indices.Find(c), last = c, any = true;
      row[std::size_t(x)] = lastIndex;
    }
    if (EGifPutLine(gif, row.data(), frame.Width()) != GIF_OK) return refused();
  }
  if (stream.WriteFailed()) return refused();
  // The last line flushed the compressor: everything after start is the
  // frame.
  out->assign(stream.Bytes().begin() + std::ptrdiff_t(start), stream.Bytes().end());
  return stream.Close(error);
}

Status Save(const TImage& frames, const std::string& path, int frameMilliseconds, bool transparency,
            const ExecutionContext& context, ExportTransaction* transaction) {
  const auto failure = [&path](Status reason) { return WithPath(ErrorCode::kCannotWrite, path, std::move(reason)); };
  if (frames.Frames() <= 0 || frames.Width() <= 0 || frames.Height() <= 0)
    return failure(Fail(ErrorCode::kEmptyPicture));
  if (frames.Width() > 65535 || frames.Height() > 65535)
    return failure(Status::Failure(Error(ErrorCode::kTooLargeForGif).Sized(frames.Width(), frames.Height())));
  Status quantised;
  Palette palette;
  palette.Transparency = transparency;
  switch (Quantise(frames, transparency, context, &palette, &quantised)) {
    case Outcome::kDone:
      break;
    case Outcome::kCancelled:
      return Cancelled();
    case Outcome::kFailed:
      return failure(quantised);
  }

  std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(256, palette.Colours.data()));
  if (!map) return failure(OutOfMemory(MemoryUse::kUnnamed));
  GraphicsControlBlock control{};
  control.DisposalMode = palette.TransparentIndex != kNoTransparentIndex ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = frameMilliseconds / 10;
  control.TransparentColor = palette.TransparentIndex != kNoTransparentIndex ? palette.TransparentIndex
                                                                              : NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);

  const int count = frames.Frames();
  std::vector<std::vector<std::uint8_t>> encoded(static_cast<std::size_t>(count));
  std::vector<std::string> errors(static_cast<std::size_t>(count));
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  const int threads = worker_threads::InTask() ? 1 : std::max(1, std::min(context.ThreadCount(), count));
  worker_threads::Run(threads, [&](int) {
    for (int i = next.fetch_add(1); i < count && !failed && !context.Cancelled(); i = next.fetch_add(1)) {
      if (!EncodeFrame(frames.Frame(i), palette, map.get(), extension, &encoded[std::size_t(i)],
                       &errors[std::size_t(i)]))
        failed = true;
    }
  });
  if (context.Cancelled()) return Cancelled();
  // giflib writes into memory here: a failed write can only mean that the
  // buffer could not grow.
  const auto encoderFailure = [&failure](const std::string& error) {
    if (error == GifErrorString(E_GIF_ERR_WRITE_FAILED) || error == GifErrorString(E_GIF_ERR_DISK_IS_FULL))
      return failure(OutOfMemory(MemoryUse::kUnnamed));
    return failure(EncoderFailed(error));
  };
  for (const std::string& error : errors)
    if (!error.empty()) return failure(EncoderFailed(error));

  GifStream stream;
  GifFileType* gif = stream.Get();
  if (!gif || !PutScreen(gif, frames.Width(), frames.Height(), map.get()))
    return stream.WriteFailed() ? failure(OutOfMemory(MemoryUse::kUnnamed)) : encoderFailure(stream.Error());
  // Loop forever: the NETSCAPE2.0 application block with count 0.
  static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForever[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif, sizeof kNetscape, kNetscape) != GIF_OK ||
      EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever) != GIF_OK ||
      EGifPutExtensionTrailer(gif) != GIF_OK)
    return stream.WriteFailed() ? failure(OutOfMemory(MemoryUse::kUnnamed)) : encoderFailure(stream.Error());
  if (stream.WriteFailed()) return failure(OutOfMemory(MemoryUse::kUnnamed));
  // The stream's own trailer, written when it closes, is not taken.
  std::vector<std::uint8_t> bytes = std::move(stream.Bytes());
  for (std::vector<std::uint8_t>& frame : encoded) {
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    std::vector<std::uint8_t>().swap(frame);
  }
  bytes.push_back(';');  // the trailer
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
