/*
 * Builds PNG and JPEG test files and takes PNG files apart using libpng, zlib and libjpeg
 * directly. EncodePng packs PngFixture samples into row bytes and drives libpng's low-level
 * writer; libpng errors longjmp out with the message copied into a buffer and become an exception.
 * WritePngWithLibpng and DecodeGrey16WithLibpng instead throw from the libpng error callback and
 * free their structs in a catch block before rethrowing. ParsePngChunks splits a file into chunks
 * and checks each CRC, IdatStream joins the IDAT data and InflateZlib unpacks it. EncodeJpeg
 * escapes libjpeg errors with setjmp and longjmp and frees libjpeg's output buffer itself.
 */
#include "test_encoders.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <jerror.h>
#include <jpeglib.h>

namespace vundral::test {
namespace {

// A palette picture counts one channel because each sample is an index; any type not listed, such
// as RGBA, counts four.
int ChannelsOf(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
      return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    default:
      return 4;
  }
}

// Packs samples into PNG row bytes: big-endian for 16 bits, most
// significant bits first below 8.
std::vector<Bytes> PackRows(const PngFixture& fixture) {
  const int channels = ChannelsOf(fixture.colorType);
  const std::size_t perRow = std::size_t(fixture.width) * channels;
  std::vector<Bytes> rows(fixture.height);
  for (int y = 0; y < fixture.height; ++y) {
    Bytes& row = rows[y];
    // Row bytes round up to whole bytes: a 5-pixel greyscale row at 2 bits needs (5 x 2 + 7) / 8 =
    // 2 bytes, with the unused low bits left zero.
    row.assign((perRow * fixture.bitDepth + 7) / 8, 0);
    for (std::size_t i = 0; i < perRow; ++i) {
      // at() throws when samples holds fewer than width x height x channels values, instead of
      // reading past the end.
      const unsigned v = fixture.samples.at(y * perRow + i);
      if (fixture.bitDepth == 16) {
        row[2 * i] = std::uint8_t(v >> 8);
        row[2 * i + 1] = std::uint8_t(v);
      } else if (fixture.bitDepth == 8) {
        row[i] = std::uint8_t(v);
      } else {
        const std::size_t bit = i * fixture.bitDepth;
        // Packs from the high bits down: at 2 bits, sample 5 starts at bit 10, so it lands in byte
        // 1 shifted left by 8 - 2 - 2 = 4. Samples wider than the depth would spill into the
        // neighbour's bits.
        row[bit / 8] |= std::uint8_t(v << (8 - fixture.bitDepth - bit % 8));
      }
    }
  }
  return rows;
}

struct PngWriteTarget {
  Bytes out;
  // Filled by OnPngError, so the message is still available after the longjmp has left libpng.
  char error[200] = {};
};

void AppendBytes(png_structp png, png_bytep data, std::size_t size) {
  auto* target = static_cast<PngWriteTarget*>(png_get_io_ptr(png));
  target->out.insert(target->out.end(), data, data + size);
}
void NoFlush(png_structp) {}
void OnPngError(png_structp png, png_const_charp message) {
  auto* target = static_cast<PngWriteTarget*>(png_get_error_ptr(png));
  std::snprintf(target->error, sizeof target->error, "%s", message);
  // Copies the message before png_longjmp, because that call does not return and jumps back to the
  // setjmp in WritePng.
  png_longjmp(png, 1);
}

bool WritePng(png_structp png, png_infop info, const PngFixture* fixture, png_bytepp rows) {
  // The jump target must live in this frame, which stays active while every libpng call below
  // runs; an error returns false here.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, fixture->width, fixture->height, fixture->bitDepth, fixture->colorType,
               fixture->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!fixture->palette.empty()) {
    std::vector<png_color> colors;
    for (const auto& c : fixture->palette) colors.push_back({c[0], c[1], c[2]});
    png_set_PLTE(png, info, colors.data(), int(colors.size()));
  }
  // A palette alpha list takes precedence; otherwise one grey or RGB sample value is marked
  // transparent, and for grey only the first value is used.
  if (!fixture->paletteAlpha.empty()) {
    png_set_tRNS(png, info, fixture->paletteAlpha.data(), int(fixture->paletteAlpha.size()), nullptr);
  } else if (fixture->transparent) {
    png_color_16 color{};
    color.gray = png_uint_16((*fixture->transparent)[0]);
    color.red = png_uint_16((*fixture->transparent)[0]);
    color.green = png_uint_16((*fixture->transparent)[1]);
    color.blue = png_uint_16((*fixture->transparent)[2]);
    png_set_tRNS(png, info, nullptr, 0, &color);
  }
  if (fixture->gamma > 0) png_set_gAMA(png, info, fixture->gamma);
  png_write_info(png, info);
  // Makes libpng produce the seven Adam7 passes from the full-size rows passed to png_write_image.
  if (fixture->interlaced) png_set_interlace_handling(png);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

}  // namespace

Bytes EncodePng(const PngFixture& fixture) {
  std::vector<Bytes> rows = PackRows(fixture);
  std::vector<png_bytep> pointers;
  // The pointers stay valid only while rows is alive, which covers the whole write below.
  for (Bytes& row : rows) pointers.push_back(row.data());
  PngWriteTarget target;
  PngWriter writer;
  // The error pointer and the write pointer are both &target, so OnPngError and AppendBytes share
  // one PngWriteTarget.
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &target, OnPngError, nullptr);
  writer.info = png_create_info_struct(writer.png);
  png_set_write_fn(writer.png, &target, AppendBytes, NoFlush);
  if (!WritePng(writer.png, writer.info, &fixture, pointers.data())) {
    throw std::runtime_error(std::string("test PNG encoder: ") + target.error);
  }
  return target.out;
}

std::uint32_t ReadBigEndian32(const Bytes& bytes, std::size_t offset) {
  // at() makes a read past the end throw instead of reading stray memory.
  return (std::uint32_t(bytes.at(offset)) << 24) | (std::uint32_t(bytes.at(offset + 1)) << 16) |
         (std::uint32_t(bytes.at(offset + 2)) << 8) | std::uint32_t(bytes.at(offset + 3));
}

void WriteBigEndian32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = std::uint8_t(value >> (24 - 8 * i));
}

void FixPngCrc(Bytes& file, std::size_t chunkOffset) {
  const std::uint32_t length = ReadBigEndian32(file, chunkOffset);
  // The CRC covers the 4-byte type and the data, length + 4 bytes starting after the length field,
  // and is stored right after the data at chunkOffset + 8 + length.
  const uLong crc = crc32(0, file.data() + chunkOffset + 4, uInt(length + 4));
  WriteBigEndian32(file, chunkOffset + 8 + length, std::uint32_t(crc));
}

std::vector<PngChunk> ParsePngChunks(const Bytes& file) {
  static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) {
    throw std::runtime_error("no PNG signature");
  }
  std::vector<PngChunk> chunks;
  std::size_t offset = 8;
  // Each chunk takes 12 + length bytes: length, type, data and CRC; an IEND chunk with no data
  // takes exactly 12.
  while (offset < file.size()) {
    if (file.size() - offset < 12) throw std::runtime_error("chunk header cut off");
    const std::uint32_t length = ReadBigEndian32(file, offset);
    // Written as a subtraction so that a huge length cannot overflow offset + 12 + length; it
    // cannot go below zero because at least 12 bytes are known to remain.
    if (file.size() - offset - 12 < length) throw std::runtime_error("chunk data cut off");
    PngChunk chunk;
    chunk.type.assign(reinterpret_cast<const char*>(file.data() + offset + 4), 4);
    chunk.data.assign(file.begin() + std::ptrdiff_t(offset + 8), file.begin() + std::ptrdiff_t(offset + 8 + length));
    const uLong crc = crc32(0, file.data() + offset + 4, uInt(length + 4));
    // A bad CRC is recorded rather than thrown, so tests can inspect damaged chunks.
    chunk.crcOk = crc == ReadBigEndian32(file, offset + 8 + length);
    chunks.push_back(std::move(chunk));
    offset += 12 + length;
  }
  return chunks;
}

Bytes DecodeRgbaWithLibpng(const Bytes& file, int* width, int* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    throw std::runtime_error(std::string("libpng: ") + image.message);
  }
  // The simplified reader converts any PNG to 8-bit RGBA here, so the buffer is width x height x 4
  // bytes.
  image.format = PNG_FORMAT_RGBA;
  Bytes pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    throw std::runtime_error(std::string("libpng: ") + image.message);
  }
  *width = int(image.width);
  *height = int(image.height);
  return pixels;
}

namespace {

struct MemoryPng {
  Bytes bytes;
};

void AppendToMemory(png_structp png, png_bytep data, std::size_t size) {
  auto* out = static_cast<MemoryPng*>(png_get_io_ptr(png));
  out->bytes.insert(out->bytes.end(), data, data + size);
}

void NoFlushToMemory(png_structp) {}

[[noreturn]] void ThrowPngError(png_structp, png_const_charp message) {
  throw std::runtime_error(std::string("libpng: ") + message);
}

}  // namespace

Bytes WritePngWithLibpng(int width, int height, int bitDepth, int colorType, const Bytes& rows,
                         int level) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ThrowPngError, nullptr);
  png_infop info = png_create_info_struct(png);
  MemoryPng out;
  try {
    png_set_write_fn(png, &out, AppendToMemory, NoFlushToMemory);
    // Raises libpng's row-width and height limits to the largest PNG value, 2^31 - 1, so strips
    // wider than a million pixels are accepted.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, level);
    png_write_info(png, info);
    // Every row is assumed to be the same length: for a 3-pixel, 16-bit greyscale image with 4
    // rows, rows holds 24 bytes and the stride is 6.
    const std::size_t stride = rows.size() / std::size_t(height);
    for (int y = 0; y < height; ++y) png_write_row(png, rows.data() + std::size_t(y) * stride);
    png_write_end(png, nullptr);
  } catch (...) {
    png_destroy_write_struct(&png, &info);
    throw;
  }
  png_destroy_write_struct(&png, &info);
  return out.bytes;
}

std::vector<std::uint16_t> DecodeGrey16WithLibpng(const Bytes& file, int* width, int* height) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ThrowPngError, nullptr);
  png_infop info = png_create_info_struct(png);
  struct Reader {
    const Bytes* file;
    std::size_t offset;
  } reader{&file, 0};
  std::vector<std::uint16_t> samples;
  try {
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep data, std::size_t size) {
      auto* r = static_cast<Reader*>(png_get_io_ptr(p));
      // Reading past the end of the file raises a libpng error, which throws through
      // ThrowPngError.
      if (r->file->size() - r->offset < size) png_error(p, "file cut off");
      std::memcpy(data, r->file->data() + r->offset, size);
      r->offset += size;
    });
    png_read_info(png, info);
    if (png_get_bit_depth(png, info) != 16 || png_get_color_type(png, info) != PNG_COLOR_TYPE_GRAY)
      throw std::runtime_error("not a 16-bit greyscale PNG");
    // PNG's samples are big-endian; the caller wants the host's order.
    const std::uint16_t probe = 1;
    // The probe's first byte is 1 only on a little-endian host; there png_set_swap turns PNG's
    // big-endian samples around.
    if (*reinterpret_cast<const std::uint8_t*>(&probe) == 1) png_set_swap(png);
    *width = int(png_get_image_width(png, info));
    *height = int(png_get_image_height(png, info));
    samples.resize(std::size_t(*width) * std::size_t(*height));
    for (int y = 0; y < *height; ++y)
      png_read_row(png, reinterpret_cast<png_bytep>(samples.data() + std::size_t(y) * std::size_t(*width)),
                   nullptr);
    png_read_end(png, nullptr);
  } catch (...) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return samples;
}

Bytes IdatStream(const Bytes& file) {
  Bytes stream;
  for (const PngChunk& chunk : ParsePngChunks(file))
    if (chunk.type == "IDAT") stream.insert(stream.end(), chunk.data.begin(), chunk.data.end());
  return stream;
}

Bytes InflateZlib(const Bytes& stream) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw std::runtime_error("inflateInit");
  Bytes out;
  std::uint8_t buffer[1 << 15];
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = uInt(stream.size());
  int result = Z_OK;
  // Keeps inflating through the 32 KiB buffer until zlib reports anything other than Z_OK,
  // appending whatever each pass produced.
  while (result == Z_OK) {
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    result = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    // Z_BUF_ERROR with no input left means the stream is cut off, so the loop stops instead of
    // spinning.
    if (result == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  // Succeeds only when the stream reached its end and no bytes follow it, so trailing data also
  // counts as a failure.
  const bool whole = result == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  if (!whole) throw std::runtime_error("not one complete zlib stream");
  return out;
}

namespace {

struct JpegErrors {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
  // libjpeg's error_exit must not return, so this jumps to the setjmp in CompressJpeg; the cast
  // works because base is the first member of JpegErrors.
  std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}

struct JpegCompressor {
  jpeg_compress_struct cinfo;
  JpegErrors errors;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
};

bool CompressJpeg(JpegCompressor* c, const JpegFixture* fixture) {
  // The jump target lives in this frame, which stays active for every libjpeg call below; an error
  // returns false here.
  if (setjmp(c->errors.jump)) return false;
  jpeg_create_compress(&c->cinfo);
  jpeg_mem_dest(&c->cinfo, &c->buffer, &c->size);
  c->cinfo.image_width = JDIMENSION(fixture->width);
  c->cinfo.image_height = JDIMENSION(fixture->height);
  switch (fixture->kind) {
    case JpegKind::kGrey:
      c->cinfo.input_components = 1;
      c->cinfo.in_color_space = JCS_GRAYSCALE;
      break;
    case JpegKind::kRgb:
      c->cinfo.input_components = 3;
      c->cinfo.in_color_space = JCS_RGB;
      break;
    case JpegKind::kCmykAdobe:
      c->cinfo.input_components = 4;
      c->cinfo.in_color_space = JCS_CMYK;  // stored with an Adobe marker
      break;
  }
  // The colour space is set first, because jpeg_set_defaults chooses its component settings from
  // in_color_space.
  jpeg_set_defaults(&c->cinfo);
  jpeg_set_quality(&c->cinfo, 100, TRUE);
  // A sampling factor of 1 on every component switches off chroma subsampling.
  for (int i = 0; i < c->cinfo.num_components; ++i) {
    c->cinfo.comp_info[i].h_samp_factor = 1;
    c->cinfo.comp_info[i].v_samp_factor = 1;
  }
  if (fixture->progressive) jpeg_simple_progression(&c->cinfo);
  jpeg_start_compress(&c->cinfo, TRUE);
  const std::size_t stride = std::size_t(fixture->width) * c->cinfo.input_components;
  while (c->cinfo.next_scanline < c->cinfo.image_height) {
    // next_scanline counts the rows already written, so row y starts at y x width x components
    // bytes.
    JSAMPROW row = const_cast<JSAMPROW>(fixture->samples.data() + c->cinfo.next_scanline * stride);
    jpeg_write_scanlines(&c->cinfo, &row, 1);
  }
  jpeg_finish_compress(&c->cinfo);
  return true;
}

}  // namespace

Bytes EncodeJpeg(const JpegFixture& fixture) {
  JpegCompressor c;
  // The struct is zeroed and err is set before jpeg_create_compress, which needs a working error
  // manager.
  std::memset(&c.cinfo, 0, sizeof c.cinfo);
  c.cinfo.err = jpeg_std_error(&c.errors.base);
  c.errors.base.error_exit = OnJpegError;
  const bool ok = CompressJpeg(&c, &fixture);
  // Runs on success and on failure, so libjpeg's memory is released either way.
  jpeg_destroy_compress(&c.cinfo);
  Bytes out;
  if (c.buffer) out.assign(c.buffer, c.buffer + c.size);
  // jpeg_mem_dest allocates the output buffer with malloc, so it is freed here after copying, even
  // when compression failed.
  std::free(c.buffer);
  if (!ok) throw std::runtime_error("test JPEG encoder failed");
  return out;
}

}  // namespace vundral::test
