// Reading pictures and writing PNG files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/execution_context.h"
#include "core/pixmap.h"
#include "core/status.h"

namespace vundral {

class ExportTransaction;

// Writes the pixmap as an 8-bit RGBA PNG (signature, IHDR, IDAT..., IEND and
// nothing else, not interlaced, libpng's default row filters) with the zlib
// level clamped to 0..9. A big picture is compressed on every core, in bands
// of rows fixed by the picture (full flushes between them, one zlib stream),
// so the file's bytes never depend on the number of threads; a picture of
// up to 256 KiB is one band and comes out exactly as libpng writes it. The
// bytes go to a temporary file in the target's folder that is renamed over
// the target, so an existing file is either replaced whole or left as it
// was. The error names the path and the reason. Keeps no state between
// calls: different files may be saved from several threads at once.
//
// Every writer compresses on context's threads, reports its progress to it
// and checks its cancel token between bands of rows: a cancel gives
// Cancelled() and leaves no file. With a transaction the file is only
// staged: it replaces its target when the transaction is committed, together
// with the export's other files (export_transaction.h).
[[nodiscard]] Status SavePixmapAsPng(const TPixmap& pixmap, const std::string& path, int level,
                                     const ExecutionContext& context, ExportTransaction* transaction = nullptr);

// The same for a 16-bit greyscale PNG (colour type 0, bit depth 16):
// samples holds width x height values row by row, in the host's byte order.
[[nodiscard]] Status SaveGrey16AsPng(const std::uint16_t* samples, int width, int height, const std::string& path,
                                     int level, const ExecutionContext& context,
                                     ExportTransaction* transaction = nullptr);

// The same for an 8-bit RGBA picture whose rows are made on demand: rows(y,
// out) writes row y, width x 4 bytes in RGBA order, to out. It is called
// from several threads at once, for different rows, and saves holding the
// whole picture when it is assembled from parts (a strip of frames).
using RgbaRowSource = std::function<void(int y, std::uint8_t* out)>;
[[nodiscard]] Status SaveRgbaRowsAsPng(int width, int height, const RgbaRowSource& rows, const std::string& path,
                                       int level, const ExecutionContext& context,
                                       ExportTransaction* transaction = nullptr);

// The same for a 16-bit RGB picture (colour type 2, bit depth 16): rows(y,
// out) writes row y, width x 3 samples in RGB order, in the host's byte order.
using Rgb16RowSource = std::function<void(int y, std::uint16_t* out)>;
[[nodiscard]] Status SaveRgb16RowsAsPng(int width, int height, const Rgb16RowSource& rows, const std::string& path,
                                        int level, const ExecutionContext& context,
                                        ExportTransaction* transaction = nullptr);

// Loads a BMP, PNG or JPEG picture (recognised by its content) as a one-frame
// image at its own size, pixels as stored: storage without alpha reads as
// alpha 255, grey as equal red, green and blue. A file that cannot be read
// gives an error naming the path; a picture that cannot be decoded gives a
// short reason ("truncated file", "unsupported BMP compression", "not a BMP,
// PNG or JPEG picture", "picture too large: W x H"). Neither keeps state
// between calls; a hostile file gives an error, never a crash. Never
// blocks: a pipe without a writer reads as empty, one that sends nothing is
// waited for until cancel (then Cancelled()), and a pipe is read no further
// than its picture's header allows (picture_bound.h).
Expected<std::unique_ptr<TImage>> LoadImage(const std::string& path, const CancelToken& cancel = {});
Expected<std::unique_ptr<TImage>> LoadImageFromMemory(const std::uint8_t* data, std::size_t size);

// The most pixels a picture may have; a header claiming more is refused
// before anything is decoded.
constexpr std::uint64_t kMaxPicturePixels = std::uint64_t(1) << 28;

struct PixelRect {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const PixelRect&) const = default;
};

// Where a pixmap of pixmapWidth x pixmapHeight is shown in a panel of
// panelWidth x panelHeight: scaled uniformly by the smaller of the two ratios
// panel size / pixmap size, so that the whole picture fits, and centred.
// Each scaled side is round(side x ratio), at least 1; the offsets are
// (panel - scaled) / 2 rounded down. An empty panel or pixmap gives an
// empty rectangle at (0, 0).
PixelRect FitCentered(int panelWidth, int panelHeight, int pixmapWidth, int pixmapHeight);

}  // namespace vundral
