/*
 * Reads the export's files back with the reference libraries (libpng, libwebp's animation decoder,
 * giflib, OpenEXR) and copies what they decode into plain structs for the tests to compare
 * against. When a file cannot be opened, each reader returns its struct with the default field
 * values. The WebP, GIF and EXR readers also report success through Ok, and the EXR reader keeps
 * the library's exception message in Error. ReadGrey16Png walks the PNG chunk list itself to
 * collect the chunk types, then takes the header and samples from ReadPngSamples.
 */
#include "decoded_files.h"

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfMultiPartInputFile.h>
#include <ImfPartType.h>
#include <gif_lib.h>
#include <png.h>
#include <webp/demux.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace vundral::test {
namespace {

// Returns the whole file as bytes; a file that cannot be opened yields an empty vector.
std::vector<std::uint8_t> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Decodes a big-endian 32-bit value, the byte order PNG uses for chunk lengths.
std::uint32_t Big32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

Grey16Picture ReadGrey16Png(const std::string& path) {
  Grey16Picture picture;
  const std::vector<std::uint8_t> bytes = Read(path);
  // Walking starts after the 8-byte PNG signature. Each chunk takes 12 bytes (4 length, 4 type, 4
  // CRC) plus its data; for example, an IHDR with length 13 moves the position from 8 to 33. The
  // loop stops when fewer than 12 bytes remain.
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = Big32(&bytes[at]);
    picture.Chunks.emplace_back(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    at += 12 + length;
  }
  PngSamples samples = ReadPngSamples(path);
  picture.Width = samples.Width;
  picture.Height = samples.Height;
  picture.BitDepth = samples.BitDepth;
  picture.ColorType = samples.ColorType;
  // Samples are kept only for 16-bit greyscale; for any other PNG the vector stays empty.
  if (samples.BitDepth == 16 && samples.ColorType == PNG_COLOR_TYPE_GRAY) picture.Samples = std::move(samples.Samples);
  return picture;
}

PngSamples ReadPngSamples(const std::string& path) {
  PngSamples picture;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return picture;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  std::vector<std::uint8_t> data;
  // libpng reports errors by longjmp back to this setjmp with a nonzero value. Reading then ends,
  // fields set so far remain, and the cleanup below still runs.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    picture.Width = int(png_get_image_width(png, info));
    picture.Height = int(png_get_image_height(png, info));
    picture.BitDepth = png_get_bit_depth(png, info);
    picture.ColorType = png_get_color_type(png, info);
    picture.Channels = png_get_channels(png, info);
    // This is 1 byte per sample at depth 8 and 2 at depth 16.
    const std::size_t bytes = std::size_t(picture.BitDepth / 8);
    // For example, 6 pixels × 3 channels × 2 bytes gives a 36-byte row.
    const std::size_t stride = std::size_t(picture.Width) * std::size_t(picture.Channels) * bytes;
    data.resize(stride * std::size_t(picture.Height));
    // The row pointers all point into one contiguous buffer, so the rows end up in order within
    // it.
    for (int y = 0; y < picture.Height; ++y) rows.push_back(data.data() + stride * std::size_t(y));
    png_read_image(png, rows.data());
    // 16-bit PNG samples are stored big-endian, so the high byte comes first.
    for (std::size_t i = 0; i < data.size(); i += bytes)
      picture.Samples.push_back(bytes == 2 ? std::uint16_t(data[i] << 8 | data[i + 1]) : data[i]);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return picture;
}

DecodedWebp DecodeWebpAnimation(const std::string& path) {
  DecodedWebp result;
  const std::vector<std::uint8_t> bytes = Read(path);
  WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_RGBA;  // not premultiplied
  options.use_threads = 0;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  // A null decoder, including one for an empty or unreadable file, leaves Ok false.
  if (!decoder) return result;
  WebPAnimInfo info;
  if (WebPAnimDecoderGetInfo(decoder, &info)) {
    result.Width = int(info.canvas_width);
    result.Height = int(info.canvas_height);
    result.LoopCount = int(info.loop_count);
    // Ok is set once the header is read. A later frame that fails clears it, but frames decoded
    // before the failure are kept.
    result.Ok = true;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
      std::uint8_t* rgba = nullptr;
      int timestamp = 0;
      if (!WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) {
        result.Ok = false;
        break;
      }
      // Each frame is the full canvas, width × height × 4 bytes. It is copied because the decoder
      // owns the returned buffer.
      result.Frames.emplace_back(rgba, rgba + std::size_t(result.Width) * std::size_t(result.Height) * 4);
      result.Timestamps.push_back(timestamp);
    }
  }
  WebPAnimDecoderDelete(decoder);
  return result;
}

DecodedGif DecodeGif(const std::string& path) {
  DecodedGif result;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return result;
  // DGifSlurp reads every image and its extension blocks into memory before anything is copied
  // out.
  if (DGifSlurp(gif) == GIF_OK) {
    result.Ok = true;
    result.Width = gif->SWidth;
    result.Height = gif->SHeight;
    result.Frames = gif->ImageCount;
    // Without a global colour map, PaletteSize stays 0 and Palette stays empty.
    if (gif->SColorMap) {
      result.PaletteSize = gif->SColorMap->ColorCount;
      for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
        const GifColorType& c = gif->SColorMap->Colors[i];
        result.Palette.push_back(std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue);
      }
    }
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      GraphicsControlBlock control;
      // An entry is added only for images that have a graphics control block, so Delays and
      // TransparentIndex can be shorter than Frames.
      if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
        result.Delays.push_back(control.DelayTime);
        result.TransparentIndex.push_back(control.TransparentColor);
      }
      // The indices are sized from the image's own descriptor, which can be smaller than the
      // logical screen.
      result.Indices.emplace_back(image.RasterBits,
                                  image.RasterBits + std::size_t(image.ImageDesc.Width) * image.ImageDesc.Height);
      // The application block travels with the first image's extensions.
      for (int k = 0; k + 1 < image.ExtensionBlockCount; ++k) {
        const ExtensionBlock& b = image.ExtensionBlocks[k];
        const ExtensionBlock& next = image.ExtensionBlocks[k + 1];
        // A match is an 11-byte application block reading NETSCAPE2.0, followed by a 3-byte
        // sub-block whose first byte is 1. The next two bytes are the loop count, and a count of 0
        // means loop forever. The k + 1 bound ensures that next block exists.
        if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
            std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3 && next.Bytes[0] == 1)
          result.LoopsForever = next.Bytes[1] == 0 && next.Bytes[2] == 0;
      }
    }
  }
  DGifCloseFile(gif, &error);
  return result;
}

DecodedExr ReadExr(const std::string& path) {
  DecodedExr exr;
  try {
    // The part count comes from a separate multi-part reader; the single-part InputFile then reads
    // the first part.
    exr.Parts = Imf::MultiPartInputFile(path.c_str()).parts();
    Imf::InputFile file(path.c_str());
    const Imf::Header& header = file.header();
    // When the header records a type, tiling is anything other than scanline; otherwise the
    // presence of a tile description decides.
    exr.Tiled = header.hasType() ? header.type() != Imf::SCANLINEIMAGE : header.hasTileDescription();
    exr.Zip = header.compression() == Imf::ZIP_COMPRESSION;
    const Imath::Box2i window = header.dataWindow();
    // The data window's bounds are inclusive, hence the + 1 in each dimension.
    exr.Width = window.max.x - window.min.x + 1;
    exr.Height = window.max.y - window.min.y + 1;
    for (auto c = header.channels().begin(); c != header.channels().end(); ++c) {
      exr.Channels.push_back(c.name());
      exr.Float32.push_back(c.channel().type == Imf::FLOAT);
    }
    // Every channel is read into floats whatever its stored type; Float32 records the stored type
    // separately.
    exr.Samples.assign(exr.Channels.size(), std::vector<float>(std::size_t(exr.Width) * std::size_t(exr.Height)));
    Imf::FrameBuffer buffer;
    for (std::size_t i = 0; i < exr.Channels.size(); ++i)
      buffer.insert(exr.Channels[i], Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(exr.Samples[i].data()),
                                                sizeof(float), sizeof(float) * std::size_t(exr.Width)));
    file.setFrameBuffer(buffer);
    // This reads every row of the data window.
    file.readPixels(window.min.y, window.max.y);
    exr.Ok = true;
  } catch (const std::exception& e) {
    // Any exception from opening or reading ends up here, leaving Ok false with the library's
    // message.
    exr.Error = e.what();
  }
  return exr;
}

}  // namespace vundral::test
