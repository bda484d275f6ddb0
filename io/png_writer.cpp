// The PNG writers of image_io.h: each describes its picture's rows to the
// encoder, which keeps no state between calls, so different files may be
// saved from several threads at once.
#include <cstring>
#include <vector>

#include "io/image_io.h"
#include "io/png_encoder.h"

namespace vundral {

Status SavePixmapAsPng(const TPixmap& pixmap, const std::string& path, int level, const ExecutionContext& context,
                       ExportTransaction* transaction) {
  png::Picture picture;
  picture.Width = pixmap.Width();
  picture.Height = pixmap.Height();
  // The pixmap's RGBA bytes are PNG's own order, so rows go out unchanged.
  picture.Rows = [&pixmap](int y, std::uint8_t*) { return pixmap.Row(y); };
  return png::Write(picture, path, level, context, transaction);
}

Status SaveRgbaRowsAsPng(int width, int height, const RgbaRowSource& rows, const std::string& path, int level,
                         const ExecutionContext& context, ExportTransaction* transaction) {
  png::Picture picture;
  picture.Width = width;
  picture.Height = height;
  picture.Rows = [&rows](int y, std::uint8_t* scratch) {
    rows(y, scratch);
    return static_cast<const std::uint8_t*>(scratch);
  };
  return png::Write(picture, path, level, context, transaction);
}

Status SaveGrey16AsPng(const std::uint16_t* samples, int width, int height, const std::string& path, int level,
                       const ExecutionContext& context, ExportTransaction* transaction) {
  png::Picture picture;
  picture.Width = width;
  picture.Height = height;
  picture.BitDepth = 16;
  picture.ColorType = 0;
  picture.Channels = 1;
  // PNG stores samples most significant byte first.
  picture.Rows = [samples, width](int y, std::uint8_t* scratch) {
    const std::uint16_t* row = samples + std::size_t(y) * std::size_t(width);
    for (int x = 0; x < width; ++x) {
      scratch[2 * x] = std::uint8_t(row[x] >> 8);
      scratch[2 * x + 1] = std::uint8_t(row[x]);
    }
    return static_cast<const std::uint8_t*>(scratch);
  };
  return png::Write(picture, path, level, context, transaction);
}

Status SaveRgb16RowsAsPng(int width, int height, const Rgb16RowSource& rows, const std::string& path, int level,
                          const ExecutionContext& context, ExportTransaction* transaction) {
  png::Picture picture;
  picture.Width = width;
  picture.Height = height;
  picture.BitDepth = 16;
  picture.ColorType = 2;
  picture.Channels = 3;
  picture.Rows = [&rows, width](int y, std::uint8_t* scratch) {
    std::vector<std::uint16_t> samples(std::size_t(width) * 3);
    rows(y, samples.data());
    // PNG stores samples most significant byte first.
    for (std::size_t i = 0; i < samples.size(); ++i) {
      scratch[2 * i] = std::uint8_t(samples[i] >> 8);
      scratch[2 * i + 1] = std::uint8_t(samples[i]);
    }
    return static_cast<const std::uint8_t*>(scratch);
  };
  return png::Write(picture, path, level, context, transaction);
}

}  // namespace vundral
