// OpenEXR files and the caustics mode's pictures as written, read back by
// the OpenEXR library and libpng, against the texture's own fields.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "app/cli/error_text.h"
#include "decoded_files.h"
#include "engine/caustics.h"
#include "export/export.h"
#include "engine/motion_vectors.h"
#include "engine/random_source.h"
#include "io/exr_writer.h"
#include "io/image_io.h"
#include "test_files.h"
#include "tests/engine/texture_fixture.h"

namespace vundral {
namespace {

using test::TempDir;

using testing::SmallFilteredTexture;

// These cases match the export-forms layouts except the automatic grid.
struct LayoutCase {
  const char* name;
  ExportLayout layout;
  int columns;
};
const LayoutCase kLayouts[] = {
    {"strip", ExportLayout::kStrip, 0},
    {"grid-2", ExportLayout::kGrid, 2},  // 5 frames: a last row with one frame
    {"grid-9", ExportLayout::kGrid, 9},  // more columns than frames
    {"frames", ExportLayout::kFrames, 0},
};

// For every sample of every picture of the layout: the frame it shows (-1:
// an empty cell) and the texel inside it.
template <class Check>
void ForEachSheetSample(const LayoutCase& l, int frames, int file, int sheetWidth, int sheetHeight,
                        const Check& check) {
  ExportSettings e;
  e.Layout = l.layout;
  e.Columns = l.columns;
  const SheetShape shape = SheetShapeOf(e, frames);
  for (int Y = 0; Y < sheetHeight; ++Y)
    for (int X = 0; X < sheetWidth; ++X) {
      // SmallFilteredTexture frames are 6 × 4 texels, so the texel is the sheet position modulo
      // the frame size.
      const int x = X % 6, y = Y % 4;
      // In the frames layout each file holds one frame, numbered like the file.
      int i = file;
      if (l.layout != ExportLayout::kFrames) {
        // Cells are numbered row-major. With grid-2 and 5 frames, X = 7, Y = 9 gives cell row 2,
        // column 1, index 5, which is past the last frame and therefore an empty cell.
        i = (Y / 4) * shape.Columns + X / 6;
        if (i >= frames) i = -1;
      }
      check(X, Y, i, x, y);
    }
}

// The caustics of every frame, from the accumulators.
std::vector<caustics::Accumulator> Accumulators(const TWaterTexture& t, const CausticsParameters& p) {
  std::vector<caustics::Accumulator> acc(std::size_t(t.Frames));
  // The callback receives each frame's width × height accumulator values and copies them for that
  // frame.
  EXPECT_TRUE(caustics::ForEachFrame(t, p, {}, [&](int f, const std::uint64_t* a) {
    acc[std::size_t(f)].assign(a, a + std::size_t(t.Width) * std::size_t(t.Height));
  }));
  return acc;
}

// Any named channels, values of every kind a float holds, come back as the
// same bits; the file is one scanline part of 32-bit floats, ZIP.
TEST(ExrWriter, ChannelsComeBackBitForBit) {
  TempDir dir;
  const int w = 7, h = 19;  // more rows than one ZIP block of 16
  // The values include negative zero, a subnormal, the largest float, and 1e-45f, which rounds to
  // the smallest subnormal.
  const float special[] = {0.0f, -0.0f, 1.0f / 3.0f, -2.5e-39f, std::numeric_limits<float>::max(), 1e-45f, 65504.5f};
  // Every fifth sample takes a special value, shifted by the channel, and the rest vary smoothly
  // with position and channel.
  auto value = [&](int c, int x, int y) {
    const int k = x + y * w;
    return k % 5 == 0 ? special[(k / 5 + c) % 7] : float(std::sin(0.37 * k + c)) * float(c + 1) * 100.0f;
  };
  // The G, R order is tested as well as R, G.
  for (const std::vector<std::string>& channels :
       {std::vector<std::string>{"Y"}, std::vector<std::string>{"R", "G"}, std::vector<std::string>{"G", "R"}}) {
    const std::string path = dir.File("c.exr");
    ASSERT_TRUE(SaveFloatRowsAsExr(
        w, h, channels,
        [&](int y, float* out) {
          for (std::size_t c = 0; c < channels.size(); ++c)
            for (int x = 0; x < w; ++x) out[c * w + std::size_t(x)] = value(channels[c][0], x, y);
        },
        path));
    const test::DecodedExr exr = test::ReadExr(path);
    ASSERT_TRUE(exr.Ok) << exr.Error;
    EXPECT_EQ(exr.Parts, 1);
    EXPECT_FALSE(exr.Tiled);
    EXPECT_TRUE(exr.Zip);
    ASSERT_EQ(exr.Width, w);
    ASSERT_EQ(exr.Height, h);
    ASSERT_EQ(exr.Channels.size(), channels.size());
    for (std::size_t c = 0; c < exr.Channels.size(); ++c) {
      EXPECT_TRUE(exr.Float32[c]);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // The expected value follows the channel name as read back, not the order it was written
          // in.
          const float want = value(exr.Channels[c][0], x, y);
          const float got = exr.Samples[c][std::size_t(x + y * w)];
          // Comparing bits keeps negative zero apart from zero and catches any rounding.
          ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << exr.Channels[c] << " " << x << "," << y;
        }
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"c.exr"});  // replaced, no temporary file left
  }
}

TEST(ExrWriter, FailuresNameThePathAndLeaveNothing) {
  TempDir dir;
  const auto zeros = [](int, float* out) { out[0] = 0; };
  // A missing parent folder fails with ENOENT, and the path is reported exactly as given.
  const Status missing = SaveFloatRowsAsExr(1, 1, {"Y"}, zeros, dir.File("no/such/folder/a.exr"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.Code(), ErrorCode::kCannotWrite);
  EXPECT_EQ(missing.Details().SystemError, ENOENT);
  EXPECT_EQ(missing.Details().Path, dir.File("no/such/folder/a.exr"));
  // A zero width is refused, and nothing is left in the folder.
  const Status empty = SaveFloatRowsAsExr(0, 3, {"Y"}, zeros, dir.File("b.exr"));
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.Code(), ErrorCode::kCannotWrite);
  EXPECT_TRUE(dir.Entries().empty());
}

// Heightmap mode: channel Y holds the filtered heights themselves (the
// nearest float), in every layout, empty cells 0.
TEST(FloatExport, HeightmapExrHoldsTheHeights) {
  for (int frames : {1, 5}) {
    auto t = SmallFilteredTexture(frames);
    DrawSettings drawn;
    drawn.Mode = DrawMode::kHeightmap;
    ASSERT_TRUE(ApplyDraw(*t, drawn, nullptr, ExecutionContext{}));
    for (const LayoutCase& l : kLayouts) {
      SCOPED_TRACE(std::string(l.name) + ", " + std::to_string(frames) + " frames");
      TempDir dir;
      ExportSettings e;
      e.Layout = l.layout;
      e.Columns = l.columns;
      e.Format = PictureFormat::kExr;
      auto written = ExportTexture(*t, drawn, drawn, e, nullptr, dir.File("h"), ExecutionContext{});
      ASSERT_TRUE(written) << EnglishText(written.AsStatus());
      // The written files must be exactly the list ExportPictureFiles predicts for this layout.
      EXPECT_EQ(written.Value(), ExportPictureFiles(e, frames, dir.File("h")));
      for (std::size_t file = 0; file < written.Value().size(); ++file) {
        const std::string& path = written.Value()[file];
        EXPECT_EQ(path.substr(path.size() - 4), ".exr");
        const test::DecodedExr exr = test::ReadExr(path);
        ASSERT_TRUE(exr.Ok) << exr.Error;
        ASSERT_EQ(exr.Channels, std::vector<std::string>{"Y"});
        ForEachSheetSample(l, frames, int(file), exr.Width, exr.Height, [&](int X, int Y, int i, int x, int y) {
          const float got = exr.Samples[0][std::size_t(X + Y * exr.Width)];
          // A height is a double, and the file holds its nearest float.
          const float want = i < 0 ? 0.0f : float((*t->Frame[std::size_t(i)].Heightmap)[std::size_t(x + y * 6)]);
          ASSERT_EQ(got, want) << X << "," << Y;
        });
      }
    }
  }
}

// Motion vectors beside the pictures, in every form and layout: the files
// named after the pictures' with "_motion", each sample the definition's
// encoding of the direct method's vector (OpenEXR: the exact floats, read
// back by the OpenEXR library), empty cells zero.
TEST(FloatExport, MotionVectorsInEveryFormAndLayout) {
  const int frames = 5;
  auto t = SmallFilteredTexture(frames);
  DrawSettings drawn;
  drawn.Mode = DrawMode::kHeightmap;
  ASSERT_TRUE(ApplyDraw(*t, drawn, nullptr, ExecutionContext{}));
  // The direct method gives each frame X and Y arrays with one vector per texel.
  auto direct = MotionVectorsDirect(*t, ExecutionContext{});
  ASSERT_TRUE(direct.Ok());
  // This is the scale motion::Channel uses to encode vectors into PNG samples.
  const double s = MotionScale(*t);
  ASSERT_GT(s, 0.0);
  struct Form {
    const char* name;
    PictureFormat format;
    int depth;
    MotionY axis;
  };
  const Form forms[] = {{"png16-up", PictureFormat::kPng, 16, MotionY::kUp},
                        {"png8-down", PictureFormat::kPng, 8, MotionY::kDown},
                        {"exr-up", PictureFormat::kExr, 16, MotionY::kUp},
                        {"exr-down", PictureFormat::kExr, 16, MotionY::kDown}};
  for (const Form& form : forms)
    for (const LayoutCase& l : kLayouts) {
      SCOPED_TRACE(std::string(form.name) + ", " + l.name);
      TempDir dir;
      ExportSettings e;
      e.Layout = l.layout;
      e.Columns = l.columns;
      e.Format = form.format;
      e.MotionVectors = true;
      e.MotionDepth = form.depth;
      e.MotionYAxis = form.axis;
      e.MotionVectorKind = MotionKind::kSteps;
      // With the y axis up, the y component is stored negated.
      const double ySign = form.axis == MotionY::kUp ? -1.0 : 1.0;
      auto written = ExportTexture(*t, drawn, drawn, e, nullptr, dir.File("m"), ExecutionContext{});
      ASSERT_TRUE(written) << EnglishText(written.AsStatus());
      ASSERT_EQ(written.Value(), ExportPictureFiles(e, frames, dir.File("m")));
      const std::size_t pictures = l.layout == ExportLayout::kFrames ? frames : 1;
      // Picture files come first, then one motion file per picture, so there are twice as many
      // files.
      ASSERT_EQ(written.Value().size(), 2 * pictures);
      const std::string extension = form.format == PictureFormat::kExr ? ".exr" : ".png";
      for (std::size_t file = 0; file < pictures; ++file) {
        const std::string& path = written.Value()[pictures + file];
        const std::string want = l.layout == ExportLayout::kFrames
                                     ? dir.File("m_motion_" + std::to_string(file) + extension)
                                     : dir.File("m_motion" + extension);
        ASSERT_EQ(path, want);
        // The vector a sample shows: mx and my of frame i's texel.
        const auto vector = [&](int i, int x, int y, double& mx, double& my) {
          const std::size_t k = std::size_t(x + y * 6);
          mx = direct.Value()[std::size_t(i)].X[k];
          my = direct.Value()[std::size_t(i)].Y[k];
        };
        if (form.format == PictureFormat::kExr) {
          const test::DecodedExr exr = test::ReadExr(path);
          ASSERT_TRUE(exr.Ok) << exr.Error;
          // The OpenEXR library lists channels sorted by name, so G (the y component) comes first
          // and R (the x component) second.
          ASSERT_EQ(exr.Channels, (std::vector<std::string>{"G", "R"}));
          ForEachSheetSample(l, frames, int(file), exr.Width, exr.Height, [&](int X, int Y, int i, int x, int y) {
            const std::size_t at = std::size_t(X + Y * exr.Width);
            double mx = 0, my = 0;
            if (i >= 0) vector(i, x, y, mx, my);
            ASSERT_EQ(exr.Samples[1][at], float(mx)) << X << "," << Y;
            ASSERT_EQ(exr.Samples[0][at], float(ySign < 0 ? 0.0 - my : my)) << X << "," << Y;
          });
          continue;
        }
        const test::PngSamples png = test::ReadPngSamples(path);
        ASSERT_EQ(png.BitDepth, form.depth);
        // The 16-bit motion PNG has three channels; the 8-bit one adds alpha.
        ASSERT_EQ(png.Channels, form.depth == 16 ? 3 : 4);
        ForEachSheetSample(l, frames, int(file), png.Width, png.Height, [&](int X, int Y, int i, int x, int y) {
          const std::uint16_t* got = &png.Samples[std::size_t(X + Y * png.Width) * std::size_t(png.Channels)];
          if (i < 0) {
            // Empty cells are zero in every channel, alpha included.
            for (int c = 0; c < png.Channels; ++c) ASSERT_EQ(got[c], 0) << X << "," << Y;
            return;
          }
          double mx, my;
          vector(i, x, y, mx, my);
          // Red encodes mx with a positive sign, green encodes my with the axis sign, and blue
          // stays 0.
          ASSERT_EQ(got[0], motion::Channel(mx, s, 1.0, form.depth)) << X << "," << Y;
          ASSERT_EQ(got[1], motion::Channel(my, s, ySign, form.depth)) << X << "," << Y;
          ASSERT_EQ(got[2], 0);
          if (png.Channels == 4) {
            ASSERT_EQ(got[3], 255);
          }
        });
      }
    }
}

// Caustics mode: the 8-bit grey pictures, the 16-bit grey PNGs and the
// OpenEXR intensities, each in every layout, against the definition's pixel
// rules applied to the accumulators.
TEST(FloatExport, CausticsInEveryFormAndLayout) {
  const int frames = 5;
  auto t = SmallFilteredTexture(frames);
  DrawSettings drawn;
  drawn.Mode = DrawMode::kCaustics;
  drawn.CausticDepth = 6.0;
  drawn.CausticHeight = 40.0;
  drawn.CausticClip = 1.5;
  drawn.CausticPhotons = 3;
  ASSERT_TRUE(ApplyDraw(*t, drawn, nullptr, ExecutionContext{}));
  const auto acc = Accumulators(*t, CausticsOf(drawn));
  const auto intensity = [&](int i, int x, int y) {
    // All three forms use this intensity, so they differ only in clipping and quantising.
    return double(acc[std::size_t(i)][std::size_t(x + y * 6)]) / (65536.0 * 9.0);
  };
  // These flags confirm the data has samples on both sides of the clip, so the clip is actually
  // exercised.
  bool clipped = false, unclipped = false;
  for (const LayoutCase& l : kLayouts) {
    for (int form = 0; form < 3; ++form) {
      SCOPED_TRACE(std::string(l.name) + ", form " + std::to_string(form));
      TempDir dir;
      ExportSettings e;
      e.Layout = l.layout;
      e.Columns = l.columns;
      // Form 0 is an 8-bit PNG, form 1 a 16-bit PNG, and form 2 OpenEXR.
      e.Depth = form == 1 ? 16 : 8;
      e.Format = form == 2 ? PictureFormat::kExr : PictureFormat::kPng;
      auto written = ExportTexture(*t, drawn, drawn, e, nullptr, dir.File("c"), ExecutionContext{});
      ASSERT_TRUE(written) << EnglishText(written.AsStatus());
      for (std::size_t file = 0; file < written.Value().size(); ++file) {
        const std::string& path = written.Value()[file];
        if (form == 0) {
          auto picture = LoadImage(path);
          ASSERT_TRUE(picture);
          const TPixmap& p = picture.Value()->Frame(0);
          ForEachSheetSample(l, frames, int(file), p.Width(), p.Height(), [&](int X, int Y, int i, int x, int y) {
            std::uint32_t want = 0;
            if (i >= 0) {
              // The intensity is divided by the clip of 1.5 and capped at 1, then truncated into
              // all three colour bytes, opaque. For example, 0.75 gives 0.5, then 127, so the
              // pixel is 0xFF7F7F7F.
              const double v = std::min(intensity(i, x, y) / 1.5, 1.0);
              // Empty cells stay 0, which is transparent black.
              want = 0xFF000000u + std::uint32_t(std::trunc(v * 255.0)) * 0x010101u;
            }
            ASSERT_EQ(p.ReadPixel(X, Y), want) << X << "," << Y;
          });
        } else if (form == 1) {
          const test::Grey16Picture p = test::ReadGrey16Png(path);
          ASSERT_EQ(p.BitDepth, 16);
          ForEachSheetSample(l, frames, int(file), p.Width, p.Height, [&](int X, int Y, int i, int x, int y) {
            // The same clip applies at 16 bits: 0.75 gives 0.5, and 0.5 × 65535 truncates to
            // 32767.
            const double v = i < 0 ? 0.0 : std::min(intensity(i, x, y) / 1.5, 1.0);
            ASSERT_EQ(p.Samples[std::size_t(X + Y * p.Width)], std::uint16_t(std::trunc(v * 65535.0)))
                << X << "," << Y;
          });
        } else {
          const test::DecodedExr exr = test::ReadExr(path);
          ASSERT_TRUE(exr.Ok) << exr.Error;
          ASSERT_EQ(exr.Channels, std::vector<std::string>{"Y"});
          ForEachSheetSample(l, frames, int(file), exr.Width, exr.Height, [&](int X, int Y, int i, int x, int y) {
            // OpenEXR holds the raw intensity, neither clipped nor scaled, so values above 1.5 can
            // appear.
            const float want = i < 0 ? 0.0f : float(intensity(i, x, y));
            ASSERT_EQ(exr.Samples[0][std::size_t(X + Y * exr.Width)], want) << X << "," << Y;
            if (i >= 0 && want > 1.5f) clipped = true;
            if (i >= 0 && want < 1.0f) unclipped = true;
          });
        }
      }
    }
  }
  // The parameters make light above the clip and shade below flat water.
  EXPECT_TRUE(clipped);
  EXPECT_TRUE(unclipped);
}

// Texture, normal-map and reference pictures are 8-bit by nature.
TEST(FloatExport, ExrOutsideTheFloatModesIsAnError) {
  auto t = SmallFilteredTexture(2);
  // The deviation map is rendered here because the normal-map mode needs it.
  ASSERT_TRUE(t->RenderDeviationmap(ExecutionContext{}));
  for (DrawMode mode : {DrawMode::kTexture, DrawMode::kNormalMap}) {
    DrawSettings drawn;
    drawn.Mode = mode;
    ASSERT_TRUE(ApplyDraw(*t, drawn, nullptr, ExecutionContext{}));
    TempDir dir;
    ExportSettings e;
    e.Format = PictureFormat::kExr;
    const auto written = ExportTexture(*t, drawn, drawn, e, nullptr, dir.File("x"), ExecutionContext{});
    ASSERT_FALSE(written);
    // The export is refused with its own error code, before any file is written.
    EXPECT_EQ(written.AsStatus().Code(), ErrorCode::kFormatOutsideFloatModes);
    EXPECT_TRUE(dir.Entries().empty());
  }
}

}  // namespace
}  // namespace vundral
