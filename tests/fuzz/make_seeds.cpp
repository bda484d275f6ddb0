// Writes the seed corpora of the fuzz targets: small pictures of every
// storage variant the decoders handle, number texts and command lines. The
// files are kept in the repository (tests/fuzz/corpus); this program says
// how they were made and makes them again:
//   build-fuzz/tests/fuzz/vundral_fuzz_seeds tests/fuzz/corpus
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/image/test_encoders.h"

namespace {

namespace fs = std::filesystem;
using vundral::test::Bytes;

// Writes the seed corpora of the fuzz targets into one subfolder per target under the folder named
// on the command line. PNG and JPEG seeds come from the test encoders, with fixed sample patterns.
// BMP seeds are built byte by byte in MakeBmp, one per header size, depth and row order. Number
// texts, NUL-joined command lines and JSON settings files are written as raw bytes through
// WriteText. Write creates the folder as needed and truncates any existing file, so running main
// again replaces the corpus.
void Write(const fs::path& folder, const std::string& name, const Bytes& bytes) {
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteText(const fs::path& folder, const std::string& name, const std::string& text) {
  // The characters are written as they are, with no terminating NUL.
  Write(folder, name, Bytes(text.begin(), text.end()));
}

// --- PNG -------------------------------------------------------------------

void PngSeeds(const fs::path& folder) {
  using vundral::test::PngFixture;
  // colorType uses the PNG standard's codes: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA.
  struct Variant {
    const char* name;
    int colorType, bitDepth, channels;
    bool interlaced;
  };
  const Variant variants[] = {
      {"grey1", 0, 1, 1, false},  {"grey4", 0, 4, 1, false},   {"grey8", 0, 8, 1, false},
      {"grey16", 0, 16, 1, false}, {"rgb8", 2, 8, 3, false},    {"rgb16", 2, 16, 3, true},
      {"palette2", 3, 2, 1, false}, {"palette8", 3, 8, 1, true}, {"greyalpha8", 4, 8, 2, false},
      {"rgba8", 6, 8, 4, false},   {"rgba8_interlaced", 6, 8, 4, true}, {"rgba16", 6, 16, 4, false},
  };
  for (const Variant& v : variants) {
    PngFixture f;
    f.width = 5;
    f.height = 3;
    f.colorType = v.colorType;
    f.bitDepth = v.bitDepth;
    f.interlaced = v.interlaced;
    // top is the largest sample at this depth; samples cycle as i * 37 mod (top + 1), e.g. at
    // depth 1 they alternate 0 and 1.
    const unsigned top = (1u << v.bitDepth) - 1;
    for (int i = 0; i < f.width * f.height * v.channels; ++i) f.samples.push_back(unsigned(i * 37) % (top + 1));
    if (v.colorType == 3) {
      // One palette entry per possible index, e.g. 4 for depth 2; paletteAlpha covers only the
      // first two entries.
      for (unsigned i = 0; i <= top; ++i) f.palette.push_back({std::uint8_t(i * 60), std::uint8_t(255 - i), 7});
      f.paletteAlpha = {0, 128};
    }
    // Only rgb8 gets a transparent colour and only grey8 a gamma value, so each optional field
    // appears once.
    if (v.colorType == 2 && v.bitDepth == 8) f.transparent = std::array<unsigned, 3>{1, 2, 3};
    if (v.colorType == 0 && v.bitDepth == 8) f.gamma = 0.45455;
    Write(folder, std::string(v.name) + ".png", vundral::test::EncodePng(f));
  }
  // Found by fuzz_png: a 47-byte file whose sPLT chunk claims 726 MiB, which
  // libpng used to allocate before noticing the file ends.
  Bytes huge = vundral::test::EncodePng(PngFixture{5, 3, 0, 8, false, std::vector<unsigned>(15, 9), {}, {}, {}, 0});
  // 33 bytes are the 8-byte signature and the 25-byte IHDR chunk: 4 length, 4 type, 13 data, 4
  // CRC.
  huge.resize(33);  // signature and IHDR
  const std::uint8_t chunk[] = {0x2D, 0x66, 0x63, 0x54, 's', 'P', 'L', 'T', 'L', 'I', 'D', 'A', 'T', '\n'};
  // Appended straight after IHDR, so a decoder meets it before any image data.
  huge.insert(huge.end(), std::begin(chunk), std::end(chunk));
  Write(folder, "huge_chunk_length.png", huge);
}

// --- JPEG ------------------------------------------------------------------

void JpegSeeds(const fs::path& folder) {
  using vundral::test::JpegFixture;
  using vundral::test::JpegKind;
  struct Variant {
    const char* name;
    JpegKind kind;
    int channels;
    bool progressive;
  };
  const Variant variants[] = {{"grey", JpegKind::kGrey, 1, false},
                              {"rgb", JpegKind::kRgb, 3, false},
                              {"rgb_progressive", JpegKind::kRgb, 3, true},
                              {"cmyk_adobe", JpegKind::kCmykAdobe, 4, false}};
  for (const Variant& v : variants) {
    JpegFixture f;
    f.width = 9;
    f.height = 7;
    f.kind = v.kind;
    f.progressive = v.progressive;
    // Values wrap at 256 through the uint8_t cast.
    for (int i = 0; i < f.width * f.height * v.channels; ++i) f.samples.push_back(std::uint8_t(i * 29));
    Write(folder, std::string(v.name) + ".jpg", vundral::test::EncodeJpeg(f));
  }
}

// --- BMP -------------------------------------------------------------------

void Put(Bytes& b, std::size_t at, std::uint32_t value, int bytes) {
  // Little-endian, the byte order of BMP fields.
  for (int i = 0; i < bytes; ++i) b[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
}

struct BmpVariant {
  const char* name;
  std::uint32_t headerSize;
  int bitsPerPixel;
  bool topDown;
  bool bitfields;
};

// 4 x 3 pixels; a palette of as many entries as the depth allows (at most
// 16), BI_BITFIELDS masks after a 40-byte header.
Bytes MakeBmp(const BmpVariant& v) {
  const int width = 4, height = 3;
  // A 12-byte header is the core form, with 16-bit width, height, planes and depth fields.
  const bool core = v.headerSize == 12;
  // 2^depth entries capped at 16, e.g. 1 bit gives 2, 4 and 8 bits give 16, and depths above 8 get
  // none.
  const int paletteEntries = v.bitsPerPixel <= 8 ? std::min(1 << v.bitsPerPixel, 16) : 0;
  // Masks follow only a 40-byte header; larger headers hold them inside.
  const std::size_t maskBytes = v.bitfields && v.headerSize == 40 ? 12 : 0;
  // Pixels start after both headers, the masks and the palette, e.g. palette8: 14 + 40 + 16 * 4 =
  // 118.
  const std::size_t offset = 14 + v.headerSize + maskBytes + std::size_t(paletteEntries) * (core ? 3 : 4);
  // Rows are padded to whole 32-bit words, e.g. 4 pixels at 24 bits are 96 bits, giving 12 bytes;
  // at 1 bit they give 4 bytes.
  const std::size_t stride = (std::size_t(width) * std::size_t(v.bitsPerPixel) + 31) / 32 * 4;
  Bytes b(offset + stride * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put(b, 2, std::uint32_t(b.size()), 4);
  Put(b, 10, std::uint32_t(offset), 4);
  Put(b, 14, v.headerSize, 4);
  if (core) {
    Put(b, 18, width, 2);
    Put(b, 20, height, 2);
    Put(b, 22, 1, 2);
    Put(b, 24, std::uint32_t(v.bitsPerPixel), 2);
  } else {
    Put(b, 18, width, 4);
    // A negative height marks top-down rows; the cast keeps its two's-complement bits.
    Put(b, 22, std::uint32_t(v.topDown ? -height : height), 4);
    Put(b, 26, 1, 2);
    Put(b, 28, std::uint32_t(v.bitsPerPixel), 2);
    // 3 selects BI_BITFIELDS; 0 means uncompressed.
    Put(b, 30, v.bitfields ? 3 : 0, 4);
    if (v.bitfields) {
      // Offset 54 is the 14-byte file header plus 40 bytes.
      const std::size_t masks = 14 + 40;  // inside a larger header, or right after a 40-byte one
      const bool sixteen = v.bitsPerPixel == 16;
      // 16-bit pixels get 5-6-5 masks, 32-bit pixels 8 bits per channel.
      Put(b, masks, sixteen ? 0xF800 : 0x00FF0000, 4);
      Put(b, masks + 4, sixteen ? 0x07E0 : 0x0000FF00, 4);
      Put(b, masks + 8, sixteen ? 0x001F : 0x000000FF, 4);
      // The alpha mask is written only into headers of 56 bytes or more.
      if (v.headerSize >= 56) Put(b, masks + 12, sixteen ? 0 : 0xFF000000, 4);
    }
  }
  for (int i = 0; i < paletteEntries; ++i) {
    // Core palette entries take 3 bytes, the others 4 with the fourth left 0.
    const std::size_t at = 14 + v.headerSize + maskBytes + std::size_t(i) * (core ? 3 : 4);
    b[at] = std::uint8_t(i * 16);
    b[at + 1] = std::uint8_t(255 - i * 16);
    b[at + 2] = std::uint8_t(i * 7);
  }
  // Colour indices stay inside the palette.
  for (std::size_t i = offset; i < b.size(); ++i) {
    switch (v.bitsPerPixel) {
      // Every bit is a valid index for the 2-entry palette.
      case 1: b[i] = 0xA5; break;
      // Both nibbles stay below 16.
      case 4: b[i] = std::uint8_t(((i % 16) << 4) | ((i + 5) % 16)); break;
      case 8: b[i] = std::uint8_t(i % 16); break;
      // Above 8 bits there is no palette, so any byte will do.
      default: b[i] = std::uint8_t(i * 41); break;
    }
  }
  return b;
}

void BmpSeeds(const fs::path& folder) {
  const BmpVariant variants[] = {
      {"mono", 40, 1, false, false},       {"palette4", 40, 4, false, false},
      {"palette8", 40, 8, true, false},    {"rgb565", 40, 16, false, true},
      {"rgb24", 40, 24, false, false},     {"rgb24_topdown", 40, 24, true, false},
      {"rgb32", 40, 32, false, false},     {"rgba32_v4", 108, 32, false, true},
      {"rgba32_v5", 124, 32, true, true},  {"core24", 12, 24, false, false},
  };
  for (const BmpVariant& v : variants) Write(folder, std::string(v.name) + ".bmp", MakeBmp(v));
}

// --- texts -----------------------------------------------------------------

void NumberTextSeeds(const fs::path& folder) {
  // Signs, blanks, prefixes, exponents, trailing letters and values too large or too small give
  // the number parsers both accepted and rejected forms.
  const char* texts[] = {"128",   "-360",  "+7",       "  42abc",  "$FF",      "-$80000000", "%1011",
                         "99999999999", "0.1", "2.000",  "99.996",   "-0.0004",  "1e3",        "1.5E-2x",
                         ".5",    "5.",    "1e400",    "-1e-400",  "abc",      "- 5",        "0x10",
                         "inf",   "nan",   "1,5",      "\t\n3.25"};
  int i = 0;
  // Files are named text0, text1 and so on, in list order.
  for (const char* t : texts) WriteText(folder, "text" + std::to_string(i++), t);
}

void CommandLineSeeds(const fs::path& folder) {
  // Arguments separated by NUL bytes, as the fuzz target splits them.
  const std::vector<std::vector<std::string>> lines = {
      {"-o", "water.png"},
      {"--width", "256", "--height", "64", "--frames", "16", "--waves", "200", "-o", "w"},
      {"--size-min", "64", "--size-max", "8", "--speed-min", "2.5", "--speed-max", "0", "-o", "x.png"},
      {"--direction-min", "-360", "--direction-max", "360", "--seed", "99", "--threads", "2", "-o", "x"},
      {"--blur", "gauss", "--radius", "6", "--mode", "normalmap", "--strength", "0.7", "-o", "n.png"},
      {"--mode", "texture", "--light-x", "-0.5", "--light-y", "1", "--intensity", "0.1", "--ambient", "#0088FF",
       "--light-color", "ffffff", "-o", "t.png"},
      {"--mode", "reference", "--reference", "Bild ä.jpg", "--layout", "frames", "-q", "-o", "r.png"},
      {"--help"},
      {"--version"},
      {"--width=300", "--output=a.png", "--blur=average"},
      {"--width", "0", "-o", "bad.png"},
      {"--nonsense"},
  };
  int i = 0;
  for (const auto& line : lines) {
    std::string joined;
    for (std::size_t a = 0; a < line.size(); ++a) {
      // NUL goes only between arguments, so the fuzzer's split gives back exactly this line, with
      // no empty argument at the end.
      if (a > 0) joined.push_back('\0');
      joined += line[a];
    }
    WriteText(folder, "args" + std::to_string(i++), joined);
  }
}

// --- Settings files ----------------------------------------------------------

void SettingsFileSeeds(const fs::path& folder) {
  // The last three give a zero width, a key used nowhere else, and an array instead of an object.
  const char* texts[] = {
      R"({"width": 64, "height": 32, "frames": 16, "layout": "grid", "columns": 4, "seed": 77})",
      R"({"mode": "normalmap", "normals": "directx", "strength": 0.5, "blur": "gauss", "radius": 6})",
      R"({"mode": "heightmap", "depth": 16, "layout": "frames", "speed_min": 0.25, "direction_max": -90})",
      R"({"mode": "texture", "ambient": "#102030", "light_color": "#F0E0D0", "light_x": -0.2, "intensity": 0.1})",
      R"({"program": "Vundral", "version": "1.0", "reference": "Bild ä.png", "sheet": {"rows": 2}})",
      R"({"width": 0})",
      R"({"colour": "#FFFFFF"})",
      R"([1, 2, 3])",
  };
  int i = 0;
  for (const char* text : texts) WriteText(folder, "settings" + std::to_string(i++) + ".json", text);
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the corpus folder; otherwise print usage and return 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  // Write creates each subfolder on first use.
  PngSeeds(root / "png");
  JpegSeeds(root / "jpeg");
  BmpSeeds(root / "bmp");
  NumberTextSeeds(root / "number_text");
  CommandLineSeeds(root / "cli_options");
  SettingsFileSeeds(root / "settings_file");
  return 0;
}
