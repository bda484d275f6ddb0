// JPEG pictures through libjpeg(-turbo), decoded straight into the picture's
// RGBA rows.
//
// libjpeg reports errors through its error manager, which here jumps back
// with longjmp instead of ending the process. As in the PNG reader, the
// functions that call setjmp keep no C++ objects and read nothing after the
// jump; the decompressor is destroyed by the caller.

#include <algorithm>
#include <cstdio>
#include <csetjmp>
#include <cstring>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "core/available_memory.h"
#include "io/image_io.h"
#include "io/picture_decoders.h"

namespace vundral::picture {
namespace {

// Normal progressive pictures have about ten scans; every scan goes over the
// whole picture again, so a file of thousands of tiny scans would keep the
// decoder busy for minutes.
constexpr int kMaxScans = 1000;

// Why decoding stopped; zero (the library's own error, in message) is what
// a zeroed ErrorManager says.
enum class Stop : int { kLibraryError = 0, kOutOfMemory, kTooManyScans, kTruncated, kPixelLayout };

struct ErrorManager {
  jpeg_error_mgr base;  // first, so that cinfo->err points at the whole
  std::jmp_buf jump;
  Stop stop;
  char message[JMSG_LENGTH_MAX];
};

Status Failure(const ErrorManager& errors) {
  switch (errors.stop) {
    case Stop::kOutOfMemory: return OutOfMemory(MemoryUse::kJpegDecode);
    case Stop::kTooManyScans: return PictureProblem(ErrorCode::kCorruptPicture, PictureDetail::kJpegTooManyScans);
    case Stop::kTruncated: return Fail(ErrorCode::kTruncatedFile);
    case Stop::kPixelLayout: return PictureProblem(ErrorCode::kUnsupportedPicture, PictureDetail::kJpegPixelLayout);
    case Stop::kLibraryError: break;
  }
  return PictureProblem(ErrorCode::kCorruptPicture, PictureDetail::kJpegData, errors.message);
}

[[noreturn]] void OnError(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
  const int code = cinfo->err->msg_code;
  if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE) {
    // The second one: the whole-picture buffers of a progressive picture
    // would exceed max_memory_to_use.
    errors->stop = Stop::kOutOfMemory;
  } else {
    (*cinfo->err->format_message)(cinfo, errors->message);
  }
  std::longjmp(errors->jump, 1);
}

// Called while the scans are read; a jump out of it is like one from
// OnError.
void OnProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    errors->stop = Stop::kTooManyScans;
    std::longjmp(errors->jump, 1);
  }
}

// When the data runs out, libjpeg only warns and pads the rest of the
// picture with grey; a cut-off file is an error here. Other warnings are
// about corrupt entropy data that libjpeg has resynchronised after; such a
// picture still loads, as in most viewers.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    errors->stop = Stop::kTruncated;
    std::longjmp(errors->jump, 1);
  }
}

struct Decompressor {
  jpeg_decompress_struct cinfo;
  ErrorManager errors;
  jpeg_progress_mgr progress;
};

// Owns the decompressor; jpeg_destroy_decompress is safe on a zeroed one.
class DecompressorGuard {
 public:
  DecompressorGuard() {
    std::memset(&d_, 0, sizeof d_);
    d_.cinfo.err = jpeg_std_error(&d_.errors.base);
    d_.errors.base.error_exit = OnError;
    d_.errors.base.emit_message = OnMessage;
    d_.progress.progress_monitor = OnProgress;
  }
  ~DecompressorGuard() { jpeg_destroy_decompress(&d_.cinfo); }
  DecompressorGuard(const DecompressorGuard&) = delete;
  DecompressorGuard& operator=(const DecompressorGuard&) = delete;
  Decompressor* operator->() { return &d_; }
  Decompressor* Get() { return &d_; }

 private:
  Decompressor d_;
};

bool ReadHeader(Decompressor* d, const std::uint8_t* data, std::size_t size) {
  if (setjmp(d->errors.jump)) return false;
  jpeg_create_decompress(&d->cinfo);
  d->cinfo.progress = &d->progress;
  jpeg_mem_src(&d->cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&d->cinfo, TRUE);
  return true;
}

bool ReadRows(Decompressor* d, TPixmap* pixmap) {
  if (setjmp(d->errors.jump)) return false;
  jpeg_start_decompress(&d->cinfo);
  if (int(d->cinfo.output_width) != pixmap->Width() || int(d->cinfo.output_height) != pixmap->Height() ||
      d->cinfo.output_components != TPixmap::kBytesPerPixel) {
    d->errors.stop = Stop::kPixelLayout;
    return false;
  }
  while (d->cinfo.output_scanline < d->cinfo.output_height) {
    JSAMPROW row = pixmap->Row(int(d->cinfo.output_scanline));
    jpeg_read_scanlines(&d->cinfo, &row, 1);
  }
  return true;
}

unsigned Product255(unsigned a, unsigned b) { return (a * b + 127) / 255; }

// CMYK rows to RGBA in place, both four bytes per pixel. Adobe's writers
// store the inks inverted (0 is full ink), which is what nearly every CMYK
// JPEG carries; without the Adobe marker the values are taken as plain ink.
void CmykToRgba(TPixmap* pixmap, bool inverted) {
  for (int y = 0; y < pixmap->Height(); ++y) {
    std::uint8_t* p = pixmap->Row(y);
    for (int x = 0; x < pixmap->Width(); ++x, p += 4) {
      unsigned c = p[0], m = p[1], yellow = p[2], k = p[3];
      if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        yellow = 255 - yellow;
        k = 255 - k;
      }
      p[0] = std::uint8_t(Product255(c, k));
      p[1] = std::uint8_t(Product255(m, k));
      p[2] = std::uint8_t(Product255(yellow, k));
      p[3] = 255;
    }
  }
}

}  // namespace

// Like PNG, the pixels are complete after the last scanline; the data after
// it up to the end-of-image marker is not read.
Result DecodeJpeg(const std::uint8_t* data, std::size_t size) {
  DecompressorGuard d;
  if (!ReadHeader(d.Get(), data, size)) return Failure(d->errors);
  // Huffman coding spends at least one bit on every block of a component
  // (its DC code), so a file shorter than that for every component cannot
  // hold the picture its header announces: refused before the picture is
  // allocated. Arithmetic coding has no such floor. (A size beyond the
  // pixel limit is left to CheckSize, which names it.)
  if (!d->cinfo.arith_code &&
      std::uint64_t(d->cinfo.image_width) * d->cinfo.image_height <= kMaxPicturePixels) {
    std::uint64_t fewestBlocks = UINT64_MAX;
    for (int c = 0; c < d->cinfo.num_components; ++c) {
      const jpeg_component_info& component = d->cinfo.comp_info[c];
      fewestBlocks = std::min(fewestBlocks, std::uint64_t(component.width_in_blocks) * component.height_in_blocks);
    }
    if (fewestBlocks / 8 > size) return Fail(ErrorCode::kTruncatedFile);
  }
  if (Status fits = CheckSize(d->cinfo.image_width, d->cinfo.image_height); !fits) return fits;

  bool cmyk = false;
  switch (d->cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_RGB:
    case JCS_YCbCr:
      d->cinfo.out_color_space = JCS_EXT_RGBA;  // alpha filled with 255
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      d->cinfo.out_color_space = JCS_CMYK;
      cmyk = true;
      break;
    default:
      return PictureProblem(ErrorCode::kUnsupportedPicture, PictureDetail::kJpegColourSpace);
  }
  d->cinfo.do_fancy_upsampling = TRUE;
  d->cinfo.dct_method = JDCT_ISLOW;

  // What libjpeg may hold beside the picture: a progressive picture keeps
  // all its coefficients, two bytes per sample and component, plus padding
  // to whole blocks. More than that (or than the machine has) is refused
  // with an error instead of being allocated.
  const std::uint64_t pixels = std::uint64_t(d->cinfo.image_width) * d->cinfo.image_height;
  const std::uint64_t available = AvailableMemoryBytes();
  const std::uint64_t usable = available - available / 10;
  const std::uint64_t pictureBytes = pixels * TPixmap::kBytesPerPixel;
  const std::uint64_t decoderCap = pixels * 3 * TPixmap::kBytesPerPixel + (std::uint64_t(64) << 20);
  const std::uint64_t left = usable > pictureBytes ? usable - pictureBytes : 0;
  // 0 would mean no limit at all.
  d->cinfo.mem->max_memory_to_use =
      long(std::max<std::uint64_t>(1, std::min<std::uint64_t>({left, decoderCap, 0x7FFFFFFFFFFFull})));

  Result picture = NewPicture(int(d->cinfo.image_width), int(d->cinfo.image_height));
  if (!picture) return picture;
  TPixmap& pixmap = picture.Value()->LockFrame(0);
  if (!ReadRows(d.Get(), &pixmap)) return Failure(d->errors);
  if (cmyk) CmykToRgba(&pixmap, d->cinfo.saw_Adobe_marker != 0);
  return picture;
}

}  // namespace vundral::picture
