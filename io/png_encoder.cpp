#include "io/png_encoder.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "core/big_buffer.h"
#include "core/worker_threads.h"
#include "io/picture_decoders.h"
#include "io/png_row_filter.h"
#include "io/export_transaction.h"
#include "io/replacing_file.h"

namespace vundral::png {
namespace {

// libpng's defaults for the image data.
constexpr int kMemLevel = 8;
constexpr int kWindowBits = 15;
// libpng hands zlib an 8 KiB buffer and writes an IDAT chunk whenever it
// fills, so its IDAT chunks hold 8192 bytes but the last.
constexpr std::size_t kIdatBytes = 8192;

void PutBigEndian32(std::uint8_t* out, std::uint32_t v) {
  out[0] = std::uint8_t(v >> 24);
  out[1] = std::uint8_t(v >> 16);
  out[2] = std::uint8_t(v >> 8);
  out[3] = std::uint8_t(v);
}

// Buffered writes to the temporary file; the first failure is kept and
// every later write ignored.
class Output {
 public:
  explicit Output(ReplacingFile* file) : file_(file), buffer_(std::size_t(1) << 16) {}

  void Put(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0 && error_ == 0) {
      if (used_ == buffer_.size()) Drain();
      const std::size_t take = std::min(size, buffer_.size() - used_);
      std::memcpy(buffer_.data() + used_, bytes, take);
      used_ += take;
      bytes += take;
      size -= take;
    }
  }
  void Chunk(const char* type, const std::uint8_t* data, std::size_t size) {
    std::uint8_t head[8];
    PutBigEndian32(head, std::uint32_t(size));
    std::memcpy(head + 4, type, 4);
    // libdeflate's checksums are zlib's values, computed with the
    // processor's vector and carry-less multiply instructions.
    std::uint32_t crc = libdeflate_crc32(0, head + 4, 4);
    if (size > 0) crc = libdeflate_crc32(crc, data, size);
    std::uint8_t tail[4];
    PutBigEndian32(tail, std::uint32_t(crc));
    Put(head, 8);
    Put(data, size);
    Put(tail, 4);
  }
  // 0 or the errno value of the first failed write.
  int Drain() {
    if (error_ == 0 && used_ > 0) error_ = file_->Write(buffer_.data(), used_);
    used_ = 0;
    return error_;
  }

 private:
  ReplacingFile* file_;
  std::vector<std::uint8_t> buffer_;
  std::size_t used_ = 0;
  int error_ = 0;
};

// The zlib stream, cut into IDAT chunks as libpng cuts it.
class IdatStream {
 public:
  explicit IdatStream(Output* out) : out_(out) { pending_.reserve(kIdatBytes); }
  void Append(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
      const std::size_t take = std::min(size, kIdatBytes - pending_.size());
      pending_.insert(pending_.end(), data, data + take);
      data += take;
      size -= take;
      if (pending_.size() == kIdatBytes) Emit();
    }
  }
  void Finish() {
    if (!pending_.empty()) Emit();
  }

 private:
  void Emit() {
    out_->Chunk("IDAT", pending_.data(), pending_.size());
    pending_.clear();
  }
  Output* out_;
  std::vector<std::uint8_t> pending_;
};

// What every band shares.
struct Layout {
  std::size_t RowBytes = 0;  // without the filter byte
  std::size_t Bpp = 1;
  unsigned Allowed = kAllFilters;
  int RowsPerBand = 1;
  int Bands = 1;
  int Level = 5;
  int Strategy = Z_FILTERED;
  int SingleWindowBits = kWindowBits;  // for a picture of one band
};

// One band's share of the zlib stream: for a picture of one band the whole
// stream, otherwise raw deflate data ending as a full flush ends (the last
// band: in the final block) and the Adler-32 of the band's filtered bytes.
struct Band {
  std::unique_ptr<std::uint8_t[]> Bytes;
  std::size_t Size = 0;
  uLong Adler = 1;
  std::size_t InputBytes = 0;
};

class Deflater {
 public:
  Deflater() = default;
  ~Deflater() {
    if (open_) deflateEnd(&z_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  bool Open(int level, int windowBits, int strategy) {
    open_ = deflateInit2(&z_, level, Z_DEFLATED, windowBits, kMemLevel, strategy) == Z_OK;
    return open_;
  }
  z_stream* Z() { return &z_; }

 private:
  z_stream z_{};
  bool open_ = false;
};

// Deflates input into band, growing its buffer when zlib runs out of room;
// false when zlib fails.
bool Deflate(z_stream* z, Band& band, std::size_t& capacity, const std::uint8_t* input,
             std::size_t size, int flush) {
  z->next_in = const_cast<Bytef*>(input);
  z->avail_in = uInt(size);
  for (;;) {
    if (band.Size == capacity) {
      const std::size_t larger = capacity * 2 + 4096;
      std::unique_ptr<std::uint8_t[]> grown(new std::uint8_t[larger]);
      std::memcpy(grown.get(), band.Bytes.get(), band.Size);
      band.Bytes = std::move(grown);
      capacity = larger;
    }
    z->next_out = band.Bytes.get() + band.Size;
    z->avail_out = uInt(std::min<std::size_t>(capacity - band.Size, 1u << 30));
    const uInt before = z->avail_out;
    const int result = deflate(z, flush);
    band.Size += before - z->avail_out;
    if (result == Z_STREAM_ERROR) return false;
    if (flush == Z_FINISH) {
      if (result == Z_STREAM_END) return true;
    } else if (z->avail_in == 0 && z->avail_out > 0) {
      return true;
    }
  }
}

// A thread's working memory for bands, kept from band to band and picture to
// picture: a band's buffers are a few hundred KiB, and fresh ones every time
// would cost page faults (the C library hands such blocks back to the system
// when they are freed). Those two are big buffers, which share pages already
// in use.
struct BandScratch {
  std::vector<std::uint8_t> Fetched, Trials, Row, Zeros;  // FilterRows
  BigVector<std::uint8_t> Input, Output;                  // EncodeBand
};

BandScratch& Scratch() {
  thread_local BandScratch scratch;
  return scratch;
}

// v with at least n bytes (new ones zero, the others as they were).
template <class Bytes>
std::uint8_t* AtLeast(Bytes& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
  return v.data();
}

// Filters the rows [first, end) of the picture, passing each filtered row
// (with its filter byte) to take.
template <class TakeRow>
void FilterRows(const Picture& picture, const Layout& layout, int first, int end, const TakeRow& take) {
  const std::size_t filtered = layout.RowBytes + 1;
  BandScratch& s = Scratch();
  // Two rows fetched in turn, the filters' trial rows, the filtered row.
  std::uint8_t* fetched = AtLeast(s.Fetched, 2 * layout.RowBytes);
  std::uint8_t* trials = AtLeast(s.Trials, 2 * layout.RowBytes);
  std::uint8_t* row = AtLeast(s.Row, filtered);
  int turn = 0;
  auto fetch = [&](int y) {
    const std::uint8_t* bytes = picture.Rows(y, fetched + std::size_t(turn) * layout.RowBytes);
    turn ^= 1;
    return bytes;
  };
  // The filters of the band's first row look at the row above it; the
  // picture's first row predicts from zeros.
  if (first == 0) s.Zeros.assign(layout.RowBytes, 0);
  const std::uint8_t* previous = first > 0 ? fetch(first - 1) : s.Zeros.data();
  for (int y = first; y < end; ++y) {
    const std::uint8_t* current = fetch(y);
    FilterRow(current, previous, layout.RowBytes, layout.Bpp, layout.Allowed, trials, row);
    if (!take(row, filtered)) return;
    previous = current;
  }
}

// A picture of one band: the whole zlib stream as libpng makes it (zlib with
// libpng's settings, row by row); nullopt when zlib fails. Throws
// std::bad_alloc.
std::optional<Band> EncodeSingleBand(const Picture& picture, const Layout& layout) {
  Deflater deflater;
  if (!deflater.Open(layout.Level, layout.SingleWindowBits, layout.Strategy)) return std::nullopt;
  z_stream* z = deflater.Z();
  Band band;
  band.InputBytes = std::size_t(picture.Height) * (layout.RowBytes + 1);
  std::size_t capacity = deflateBound(z, uLong(band.InputBytes)) + 64;
  band.Bytes.reset(new std::uint8_t[capacity]);
  bool ok = true;
  FilterRows(picture, layout, 0, picture.Height, [&](const std::uint8_t* row, std::size_t size) {
    band.Adler = libdeflate_adler32(std::uint32_t(band.Adler), row, size);
    ok = Deflate(z, band, capacity, row, size, Z_NO_FLUSH);
    return ok;
  });
  if (!ok || !Deflate(z, band, capacity, nullptr, 0, Z_FINISH)) return std::nullopt;
  return band;
}

// libdeflate's compressor for a level, one per thread and kept: making one
// costs more than compressing a small band.
libdeflate_compressor* Compressor(int level) {
  struct Kept {
    libdeflate_compressor* compressor = nullptr;
    int level = -1;
    ~Kept() { libdeflate_free_compressor(compressor); }
  };
  thread_local Kept kept;
  if (kept.level != level || !kept.compressor) {
    libdeflate_free_compressor(kept.compressor);
    kept.compressor = libdeflate_alloc_compressor(level);
    kept.level = kept.compressor ? level : -1;
  }
  return kept.compressor;
}

// Lets more deflate data follow the raw stream in bytes[0, size): clears the
// final-block flag of its last block and appends an empty stored block, which
// ends it on a byte boundary (just what zlib's full flush writes). The last
// block's header is found by inflating the stream block by block. False when
// the stream cannot be read back.
bool OpenEnd(std::uint8_t* bytes, std::size_t& size) {
  z_stream z{};
  if (inflateInit2(&z, -kWindowBits) != Z_OK) return false;
  z.next_in = bytes;
  z.avail_in = uInt(size);
  thread_local std::vector<std::uint8_t> sink(std::size_t(1) << 16);
  std::size_t headerByte = 0;  // the current block's first bit: byte and bit
  int headerBit = 0;
  int unusedAtEnd = -1;  // bits left in the last byte after the final block
  int result = Z_OK;
  while (result == Z_OK) {
    z.next_out = sink.data();
    z.avail_out = uInt(sink.size());
    result = inflate(&z, Z_BLOCK);
    if (result != Z_OK || !(z.data_type & 128)) continue;
    // Just past an end-of-block code: the next block's header follows, or
    // (64: that was the final block) the end.
    const int unused = z.data_type & 7;
    const std::size_t used = std::size_t(z.next_in - bytes);
    if (z.data_type & 64) {
      unusedAtEnd = used == size ? unused : -1;
    } else {
      headerByte = unused == 0 ? used : used - 1;
      headerBit = unused == 0 ? 0 : 8 - unused;
    }
  }
  const bool whole = result == Z_STREAM_END && std::size_t(z.next_in - bytes) == size;
  inflateEnd(&z);
  if (!whole || unusedAtEnd < 0 || headerByte >= size) return false;
  bytes[headerByte] = std::uint8_t(bytes[headerByte] & ~(1u << headerBit));
  // The stored block's three header bits fit in the last byte's unused bits,
  // or need a byte of their own.
  if (unusedAtEnd < 3) bytes[size++] = 0x00;
  static constexpr std::uint8_t kEmptyStored[4] = {0x00, 0x00, 0xFF, 0xFF};
  std::memcpy(bytes + size, kEmptyStored, 4);
  size += 4;
  return true;
}

// One band of a picture of several: its filtered rows compressed on their
// own with libdeflate (raw deflate, the same level), ending as a full flush
// ends unless it is the last; nullopt when compression fails. Throws
// std::bad_alloc.
std::optional<Band> EncodeBand(const Picture& picture, const Layout& layout, int index) {
  const int first = index * layout.RowsPerBand;
  const int end = std::min(picture.Height, first + layout.RowsPerBand);
  const bool last = index == layout.Bands - 1;
  libdeflate_compressor* compressor = Compressor(layout.Level);
  if (!compressor) throw std::bad_alloc();

  Band band;
  band.InputBytes = std::size_t(end - first) * (layout.RowBytes + 1);
  std::uint8_t* input = AtLeast(Scratch().Input, band.InputBytes);
  std::size_t filled = 0;
  FilterRows(picture, layout, first, end, [&](const std::uint8_t* row, std::size_t size) {
    std::memcpy(input + filled, row, size);
    filled += size;
    return true;
  });
  band.Adler = libdeflate_adler32(1, input, band.InputBytes);

  // Room for the empty stored block after the data.
  const std::size_t capacity = libdeflate_deflate_compress_bound(compressor, band.InputBytes) + 5;
  std::uint8_t* output = AtLeast(Scratch().Output, capacity);
  std::size_t size = libdeflate_deflate_compress(compressor, input, band.InputBytes, output, capacity - 5);
  if (size == 0) return std::nullopt;
  if (!last && !OpenEnd(output, size)) return std::nullopt;
  // The band waits for those before it in a block of its own size.
  band.Bytes.reset(new std::uint8_t[size]);
  std::memcpy(band.Bytes.get(), output, size);
  band.Size = size;
  return band;
}

// libpng's smaller window for small pictures: written into the header's CMF
// byte, its check bits adjusted.
void NarrowWindow(std::uint8_t* header, std::size_t dataSize) {
  if (dataSize > 16384) return;
  unsigned cmf = header[0];
  if ((cmf & 0x0f) != 8 || (cmf & 0xf0) > 0x70) return;
  unsigned cinfo = cmf >> 4;
  unsigned half = 1u << (cinfo + 7);
  if (dataSize > half) return;
  do {
    half >>= 1;
    --cinfo;
  } while (cinfo > 0 && dataSize <= half);
  cmf = (cmf & 0x0f) | (cinfo << 4);
  header[0] = std::uint8_t(cmf);
  unsigned flags = header[1] & 0xe0;
  flags += 0x1f - ((cmf << 8) + flags) % 0x1f;
  header[1] = std::uint8_t(flags);
}

int SingleBandWindowBits(std::size_t dataSize) {
  int bits = kWindowBits;
  if (dataSize <= 16384) {
    unsigned half = 1u << (bits - 1);
    while (dataSize + 262 <= half) {
      half >>= 1;
      --bits;
    }
  }
  return bits;
}

// zlib's two header bytes for a 32 KiB window at this level.
void ZlibHeader(int level, int strategy, std::uint8_t* out) {
  const unsigned flags = strategy >= Z_HUFFMAN_ONLY || level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned header = (unsigned(Z_DEFLATED + ((kWindowBits - 8) << 4)) << 8) | (flags << 6);
  header += 31 - header % 31;
  out[0] = std::uint8_t(header >> 8);
  out[1] = std::uint8_t(header);
}

int ThreadsFor(int bands, const ExecutionContext& context) {
  if (worker_threads::InTask()) return 1;
  return std::max(1, std::min(context.ThreadCount(), bands));
}

// The compressed picture into the IDAT stream, or the reason it failed.
Status EncodeImageData(const Picture& picture, const Layout& layout, IdatStream& idat,
                       const ExecutionContext& context) {
  std::uint8_t header[2];
  if (layout.Bands > 1) {
    ZlibHeader(layout.Level, layout.Strategy, header);
    idat.Append(header, 2);
  }
  // Bands are passed on in order as soon as they and all before them are
  // done, so few of them wait in memory.
  std::vector<std::optional<Band>> finished(std::size_t(layout.Bands));
  std::mutex order;
  int next = 0;
  uLong adler = 1;
  std::atomic<bool> outOfMemory{false}, zlibFailed{false}, cancelled{false};
  // Reports come from the calling thread (task 0), a hundredth at a time.
  std::atomic<int> passedOn{0};
  int reportedHundredths = -1;
  const std::size_t dataSize = std::size_t(picture.Height) * (layout.RowBytes + 1);

  std::atomic<int> nextBand{0};
  worker_threads::Run(ThreadsFor(layout.Bands, context), [&](int thread) {
    // Each idle thread takes the next band; a band takes a few milliseconds,
    // so a cancel is seen well within the time a person notices.
    for (int b = nextBand.fetch_add(1); b < layout.Bands; b = nextBand.fetch_add(1)) {
      if (outOfMemory || zlibFailed || cancelled) return;
      if (context.Cancelled()) {
        cancelled = true;
        return;
      }
      try {
        std::optional<Band> band =
            layout.Bands == 1 ? EncodeSingleBand(picture, layout) : EncodeBand(picture, layout, b);
        if (!band) {
          zlibFailed = true;
          return;
        }
        std::lock_guard<std::mutex> lock(order);
        finished[std::size_t(b)] = std::move(band);
        while (next < layout.Bands && finished[std::size_t(next)]) {
          Band& done = *finished[std::size_t(next)];
          if (layout.Bands == 1) NarrowWindow(done.Bytes.get(), dataSize);
          idat.Append(done.Bytes.get(), done.Size);
          adler = adler32_combine(adler, done.Adler, z_off_t(done.InputBytes));
          finished[std::size_t(next)].reset();
          ++next;
          passedOn.store(next, std::memory_order_relaxed);
        }
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
        return;
      }
      if (thread == 0 && context.OnProgress) {
        const int hundredths = int(std::int64_t(passedOn.load(std::memory_order_relaxed)) * 100 / layout.Bands);
        if (hundredths > reportedHundredths) {
          reportedHundredths = hundredths;
          try {
            context.Report(hundredths / 100.0);
          } catch (const std::bad_alloc&) {
            outOfMemory = true;
            return;
          }
        }
      }
    }
  });
  if (cancelled) return Cancelled();
  if (outOfMemory) return OutOfMemory(MemoryUse::kUnnamed);
  if (zlibFailed) return Fail(ErrorCode::kCompressorFailed);
  if (layout.Bands > 1) {
    std::uint8_t trailer[4];
    PutBigEndian32(trailer, std::uint32_t(adler));
    idat.Append(trailer, 4);
  }
  idat.Finish();
  return Status::Success();
}

Status Encode(const Picture& picture, const std::string& path, int level, const ExecutionContext& context,
              ExportTransaction& transaction) {
  const auto failure = [&path](Status reason) { return WithPath(ErrorCode::kCannotWrite, path, std::move(reason)); };
  const auto systemFailure = [&path](int error) { return WithSystemError(ErrorCode::kCannotWrite, path, error); };
  if (picture.Width <= 0 || picture.Height <= 0) return failure(Fail(ErrorCode::kEmptyPicture));
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return failure(Fail(ErrorCode::kNotAFileName));

  Layout layout;
  layout.Bpp = std::size_t(picture.Channels) * std::size_t(picture.BitDepth / 8);
  layout.RowBytes = std::size_t(picture.Width) * layout.Bpp;
  layout.Allowed = AllowedFilters(picture.Width, picture.Height);
  layout.RowsPerBand = RowsPerBand(layout.RowBytes + 1);
  layout.Bands = int((std::int64_t(picture.Height) + layout.RowsPerBand - 1) / layout.RowsPerBand);
  layout.Level = std::clamp(level, 0, 9);
  // libpng leaves zlib's default strategy to pictures it does not filter.
  layout.Strategy = layout.Allowed == 1 ? Z_DEFAULT_STRATEGY : Z_FILTERED;
  layout.SingleWindowBits = SingleBandWindowBits(std::size_t(picture.Height) * (layout.RowBytes + 1));

  if (context.Cancelled()) return Cancelled();
  auto staged = transaction.Stage(path);
  if (!staged) return staged.AsStatus();
  ReplacingFile& file = *staged.Value();
  // On any failure the bytes written so far are given back to the disk at
  // once; the transaction knows the file is incomplete.
  struct DiscardUnlessFinished {
    ReplacingFile& file;
    ~DiscardUnlessFinished() {
      if (!file.Finished()) file.Discard();
    }
  } discard{file};
  Output out(&file);
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.Put(kSignature, 8);
  std::uint8_t ihdr[13];
  PutBigEndian32(ihdr, std::uint32_t(picture.Width));
  PutBigEndian32(ihdr + 4, std::uint32_t(picture.Height));
  ihdr[8] = std::uint8_t(picture.BitDepth);
  ihdr[9] = std::uint8_t(picture.ColorType);
  ihdr[10] = 0;  // deflate
  ihdr[11] = 0;  // adaptive filtering
  ihdr[12] = 0;  // not interlaced
  out.Chunk("IHDR", ihdr, sizeof ihdr);

  IdatStream idat(&out);
  if (Status encoded = EncodeImageData(picture, layout, idat, context); !encoded) {
    return encoded.Code() == ErrorCode::kCancelled ? encoded : failure(encoded);
  }
  out.Chunk("IEND", nullptr, 0);
  if (int error = out.Drain(); error != 0) return systemFailure(error);
  if (int error = file.Finish(); error != 0) return systemFailure(error);
  return Status::Success();
}

}  // namespace

int RowsPerBand(std::size_t filteredRowBytes) {
  return int(std::max<std::size_t>(1, (kBandBytes + filteredRowBytes - 1) / filteredRowBytes));
}

Status Write(const Picture& picture, const std::string& path, int level, const ExecutionContext& context,
             ExportTransaction* transaction) {
  // The temporary file is gone again by the time an exception arrives here.
  try {
    return WriteThrough(transaction,
                        [&](ExportTransaction& t) { return Encode(picture, path, level, context, t); });
  } catch (const std::bad_alloc&) {
    return WithPath(ErrorCode::kCannotWrite, path, OutOfMemory(MemoryUse::kUnnamed));
  }
}

}  // namespace vundral::png
