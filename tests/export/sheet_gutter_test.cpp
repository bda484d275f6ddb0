// Sheets for mipmapped, bilinear sampling: the grid's shapes, the gutter of
// every cell in every file form, and the mip levels of a sheet with a gutter
// against the frames' own wrapped mip levels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/cli/error_text.h"
#include "decoded_files.h"
#include "export/export.h"
#include "test_files.h"
#include "tests/engine/texture_fixture.h"

namespace vundral {
namespace {

using test::TempDir;
using testing::SmallFilteredTexture;

// Checks that sprite sheets meant for mipmapped, bilinear sampling keep every frame intact.
// GridShape and PowerOfTwoShape are checked against tables of frame counts and expected shapes.
// For each file form, a single-frame export is read back with Read and serves as the reference
// that every texel of each gutter-padded sheet must equal. The final test box-filters the sheet
// and each frame into mip levels with Down, then compares Bilinear samples of the two. Each test
// exports its reference frames before the sheets, because the sheet checks index into those
// frames.
TEST(SheetShape, RowsAlone_ColumnsAndRowsTogether_AndPowersOfTwo) {
  // Each case asks GridShape for a shape; a 0 column or row count is left for GridShape to derive,
  // e.g. 5 frames with 2 rows are expected as 3 x 2 and 32 frames with neither as 6 x 6.
  const struct {
    int frames, columns, rows;
    SheetShape want;
  } cases[] = {
      {32, 0, 0, {6, 6}},  {32, 8, 4, {8, 4}}, {32, 0, 4, {8, 4}}, {5, 0, 2, {3, 2}},
      {5, 0, 4, {2, 4}},   {7, 0, 9, {1, 7}},  {8, 4, 3, {4, 3}},  {3, 9, 9, {3, 3}},
      {6, 3, 0, {3, 2}},
  };
  for (const auto& c : cases) {
    const SheetShape got = GridShape(c.frames, c.columns, c.rows);
    EXPECT_EQ(got, c.want) << c.frames << " frames, " << c.columns << " x " << c.rows << ": " << got.Columns
                           << " x " << got.Rows;
  }
  // Every expected shape has power-of-two sides, at least as many columns as rows, and room for
  // all frames, e.g. 5 frames in 4 x 2 = 8 cells and 200 in 16 x 16 = 256.
  const struct {
    int frames;
    SheetShape want;
  } powers[] = {{32, {8, 4}}, {16, {4, 4}}, {8, {4, 2}}, {1, {1, 1}}, {2, {2, 1}}, {3, {2, 2}},
                {5, {4, 2}},  {17, {8, 4}}, {64, {8, 8}}, {200, {16, 16}}, {256, {16, 16}}};
  for (const auto& p : powers) {
    const SheetShape got = PowerOfTwoShape(p.frames);
    EXPECT_EQ(got, p.want) << p.frames << " frames: " << got.Columns << " x " << got.Rows;
  }
}

// A written picture's samples as doubles, channels interleaved.
struct Picture {
  int Width = 0, Height = 0, Channels = 0;
  std::vector<double> Samples;
  double At(int x, int y, int c) const {
    // Interleaved index ((y * Width + x) * Channels + c), computed in size_t so that large
    // pictures do not overflow int.
    return Samples[(std::size_t(y) * std::size_t(Width) + std::size_t(x)) * std::size_t(Channels) + std::size_t(c)];
  }
};

// The ".exr" suffix picks the decoder; any other path is read as PNG.
Picture Read(const std::string& path) {
  Picture p;
  if (path.size() > 4 && path.substr(path.size() - 4) == ".exr") {
    const test::DecodedExr exr = test::ReadExr(path);
    EXPECT_TRUE(exr.Ok) << path << ": " << exr.Error;
    p.Width = exr.Width;
    p.Height = exr.Height;
    p.Channels = int(exr.Channels.size());
    p.Samples.resize(std::size_t(p.Width) * std::size_t(p.Height) * std::size_t(p.Channels));
    // EXR samples are stored one vector per channel; this copies sample k of channel c to k *
    // Channels + c, so both file forms end up in the same interleaved layout.
    for (std::size_t k = 0; k < std::size_t(p.Width) * std::size_t(p.Height); ++k)
      for (int c = 0; c < p.Channels; ++c)
        p.Samples[k * std::size_t(p.Channels) + std::size_t(c)] = exr.Samples[std::size_t(c)][k];
    return p;
  }
  const test::PngSamples png = test::ReadPngSamples(path);
  p.Width = png.Width;
  p.Height = png.Height;
  p.Channels = png.Channels;
  p.Samples.assign(png.Samples.begin(), png.Samples.end());
  return p;
}

struct Form {
  const char* name;
  DrawMode mode;
  PictureFormat format;
  int depth;
  bool motion;
  int motionDepth;
};
// The motion forms export a second file of motion vectors per frame or sheet, so they yield two
// pictures where the others yield one.
const Form kForms[] = {
    {"rgba8", DrawMode::kTexture, PictureFormat::kPng, 8, false, 16},
    {"grey16", DrawMode::kHeightmap, PictureFormat::kPng, 16, false, 16},
    {"exr", DrawMode::kHeightmap, PictureFormat::kExr, 8, false, 16},
    {"motion16", DrawMode::kHeightmap, PictureFormat::kPng, 8, true, 16},
    {"motion8", DrawMode::kNormalMap, PictureFormat::kPng, 8, true, 8},
    {"motion-exr", DrawMode::kCaustics, PictureFormat::kExr, 8, true, 16},
};

struct Layout {
  const char* name;
  ExportLayout layout;
  int columns, rows;
};
// Zero columns and rows are left for the exporter to choose.
const Layout kSheets[] = {
    {"strip", ExportLayout::kStrip, 0, 0},
    {"grid-auto", ExportLayout::kGrid, 0, 0},  // 5 frames: 3 x 2, one empty cell
    {"grid-2x3", ExportLayout::kGrid, 2, 3},
    {"grid-rows-2", ExportLayout::kGrid, 0, 2},
};

// Every texel of every cell, the gutter's included, is the wrapped texel of
// the cell's own frame as the single-frame export writes it; empty cells
// are 0 throughout. Gutters of 1 and of more than the frame's size (6 x 4).
TEST(SheetGutter, EveryCellTexelIsItsOwnFramesWrappedTexelInEveryFormAndLayout) {
  const int frames = 5;
  for (const Form& form : kForms) {
    auto t = SmallFilteredTexture(frames);
    DrawSettings drawn;
    drawn.Mode = form.mode;
    ASSERT_TRUE(ApplyDraw(*t, drawn, nullptr, ExecutionContext{}));
    ExportSettings single;
    single.Layout = ExportLayout::kFrames;
    single.Format = form.format;
    single.Depth = form.depth;
    single.MotionVectors = form.motion;
    single.MotionDepth = form.motionDepth;
    // This gutter is meant to have no effect on kFrames; each sheet export copies these settings
    // and then sets its own gutter.
    single.Gutter = 9;  // single frames are written as they are
    TempDir dir;
    auto own = ExportTexture(*t, drawn, drawn, single, nullptr, dir.File("f"), ExecutionContext{});
    ASSERT_TRUE(own) << form.name << ": " << EnglishText(own.AsStatus());
    std::vector<Picture> frame;
    // The checks below index this list as frame[k * frames + i], so they expect 5 pictures of file
    // kind k in one block, colour first and then motion.
    for (const std::string& file : own.Value()) frame.push_back(Read(file));
    for (const Picture& f : frame) ASSERT_EQ(f.Width, 6);
    for (const Layout& l : kSheets)
      for (int gutter : {1, 7}) {
        SCOPED_TRACE(std::string(form.name) + ", " + l.name + ", gutter " + std::to_string(gutter));
        ExportSettings e = single;
        e.Layout = l.layout;
        e.Columns = l.columns;
        e.Rows = l.rows;
        e.Gutter = gutter;
        auto written = ExportTexture(*t, drawn, drawn, e, nullptr, dir.File(l.name), ExecutionContext{});
        ASSERT_TRUE(written) << EnglishText(written.AsStatus());
        // One sheet per file kind, so two when motion vectors are written.
        ASSERT_EQ(written.Value().size(), form.motion ? 2u : 1u);
        const SheetGeometry g = SheetGeometryOf(e, 6, 4, frames);
        for (std::size_t k = 0; k < written.Value().size(); ++k) {
          const Picture sheet = Read(written.Value()[k]);
          // Each cell is the frame plus the gutter on both sides, e.g. a gutter of 7 with 3
          // columns gives (6 + 14) * 3 = 60 texels.
          ASSERT_EQ(sheet.Width, (6 + 2 * gutter) * g.Shape.Columns);
          ASSERT_EQ(sheet.Height, (4 + 2 * gutter) * g.Shape.Rows);
          for (int Y = 0; Y < sheet.Height; ++Y)
            for (int X = 0; X < sheet.Width; ++X) {
              // (u, v) is the texel's position inside its cell, and i is the cell's row-major
              // index.
              const int u = X % g.PitchX(), v = Y % g.PitchY();
              const int i = (Y / g.PitchY()) * g.Shape.Columns + X / g.PitchX();
              // Shift back by the gutter and wrap with a modulo that is never negative, e.g.
              // gutter 7 and u = 0 give ((-7 % 6) + 6) % 6 = 5, the frame's last column.
              const int x = ((u - gutter) % 6 + 6) % 6, y = ((v - gutter) % 4 + 4) % 4;
              for (int c = 0; c < sheet.Channels; ++c) {
                // Cells past the last frame, such as the sixth cell of grid-auto, must be 0; the
                // comparison is exact because sheet texels are copies.
                const double want = i < frames ? frame[k * frames + std::size_t(i)].At(x, y, c) : 0.0;
                ASSERT_EQ(sheet.At(X, Y, c), want) << "at " << X << "," << Y << " channel " << c;
              }
            }
        }
      }
  }
}

// Mip levels of a one-channel picture by 2 x 2 boxes.
struct Level {
  int Width = 0, Height = 0;
  std::vector<double> V;
  double At(int x, int y) const { return V[std::size_t(y) * std::size_t(Width) + std::size_t(x)]; }
};

Level Down(const Level& l) {
  // Integer halving drops an odd last row or column; the test's 8 x 8 frames never have one.
  Level d{l.Width / 2, l.Height / 2, {}};
  d.V.resize(std::size_t(d.Width) * std::size_t(d.Height));
  for (int y = 0; y < d.Height; ++y)
    for (int x = 0; x < d.Width; ++x)
      d.V[std::size_t(y) * std::size_t(d.Width) + std::size_t(x)] =
          (l.At(2 * x, 2 * y) + l.At(2 * x + 1, 2 * y) + l.At(2 * x, 2 * y + 1) + l.At(2 * x + 1, 2 * y + 1)) / 4.0;
  return d;
}

// Bilinear sampling at (px, py) in texels (texel centres at + 0.5), with the
// texel indices of the sheet clamped and those of a frame wrapped.
double Bilinear(const Level& l, double px, double py, bool wrap) {
  // Shifts to a grid whose texel centres fall on integers, e.g. px = 1.0 gives sx = 0.5, x0 = 0
  // and fx = 0.5, an even blend of texels 0 and 1.
  const double sx = px - 0.5, sy = py - 0.5;
  const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
  const double fx = sx - x0, fy = sy - y0;
  // Frames wrap, as periodic textures do; the sheet clamps, so samples past its border repeat its
  // outer texels.
  const auto at = [&](int x, int y) {
    if (wrap) {
      x = ((x % l.Width) + l.Width) % l.Width;
      y = ((y % l.Height) + l.Height) % l.Height;
    } else {
      x = std::clamp(x, 0, l.Width - 1);
      y = std::clamp(y, 0, l.Height - 1);
    }
    return l.At(x, y);
  };
  return (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) +
         fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
}

// With W, H and G multiples of 2^L, bilinear sampling anywhere in a frame's
// rectangle on mip level l <= L of the sheet equals sampling the frame's own
// wrapped level l at the same point; without a gutter the neighbouring cells
// show at the frames' edges.
TEST(SheetGutter, MipLevelsOfTheSheetSampleAsEachFramesOwnWrappedMipLevels) {
  // Two mip levels divide every size by 4; the gutters of 4 and 8 used below are multiples of 4,
  // so at each level cell borders fall on whole texels.
  const int w = 8, h = 8, frames = 5, levels = 2;
  RandomSource random;
  auto created = TWaterTexture::Create({w, h, frames, 12, 2, 6, 0.5, 1.5, 0, 360}, random, ExecutionContext{});
  ASSERT_TRUE(created);
  auto t = std::move(created).Value();
  ASSERT_TRUE(t->RenderHeightmap(ExecutionContext{}));
  ASSERT_TRUE(t->BlurGauss(1, ExecutionContext{}));
  ASSERT_TRUE(t->RenderDeviationmap(ExecutionContext{}));
  DrawSettings drawn;
  drawn.Mode = DrawMode::kHeightmap;
  ASSERT_TRUE(ApplyDraw(*t, drawn, nullptr, ExecutionContext{}));
  TempDir dir;
  ExportSettings e;
  e.Format = PictureFormat::kExr;
  e.Layout = ExportLayout::kFrames;
  auto own = ExportTexture(*t, drawn, drawn, e, nullptr, dir.File("f"), ExecutionContext{});
  ASSERT_TRUE(own) << EnglishText(own.AsStatus());
  std::vector<std::vector<Level>> frameLevels;
  for (const std::string& file : own.Value()) {
    const Picture p = Read(file);
    // Level 0 is the picture itself, read as one channel; each later level halves the previous
    // one.
    std::vector<Level> mips{{p.Width, p.Height, p.Samples}};
    for (int l = 1; l <= levels; ++l) mips.push_back(Down(mips.back()));
    frameLevels.push_back(mips);
  }
  // Gutter 0 comes last and only records the largest difference, because there neighbouring cells
  // are expected to bleed in.
  for (int gutter : {4, 8, 0}) {
    const std::string name = std::to_string(gutter);
    SCOPED_TRACE("gutter " + name);
    // 2 x 3 holds the 5 frames with one empty cell; frame i sits in column i % 2 and row i / 2.
    e.Layout = ExportLayout::kGrid;
    e.Columns = 2;
    e.Rows = 3;
    e.Gutter = gutter;
    auto written = ExportTexture(*t, drawn, drawn, e, nullptr, dir.File(name), ExecutionContext{});
    ASSERT_TRUE(written) << EnglishText(written.AsStatus());
    const Picture p = Read(written.Value()[0]);
    std::vector<Level> sheet{{p.Width, p.Height, p.Samples}};
    for (int l = 1; l <= levels; ++l) sheet.push_back(Down(sheet.back()));
    double worst = 0;
    for (int l = 0; l <= levels; ++l) {
      const int scale = 1 << l;
      // Sizes shrink by the level's scale, e.g. on level 2 with a gutter of 4: fw = 2 and g = 1.
      const double fw = double(w) / scale, fh = double(h) / scale, g = double(gutter) / scale;
      for (int i = 0; i < frames; ++i) {
        // The frame's top-left corner on this level, e.g. level 1, gutter 8, frame 3: left = 1 *
        // (4 + 8) + 4 = 16 and top = 1 * (4 + 8) + 4 = 16.
        const double left = (i % 2) * (fw + 2 * g) + g, top = (i / 2) * (fh + 2 * g) + g;
        // Points from edge to edge of the frame's rectangle, a quarter texel apart.
        for (double y = 0; y <= fh; y += 0.25)
          for (double x = 0; x <= fw; x += 0.25) {
            // The sheet is clamped and the frame wrapped; with a gutter, the sheet's own texels
            // already supply the wrapped neighbours.
            const double got = Bilinear(sheet[std::size_t(l)], left + x, top + y, false);
            const double want = Bilinear(frameLevels[std::size_t(i)][std::size_t(l)], x, y, true);
            worst = std::max(worst, std::abs(got - want));
            if (gutter > 0) {
              ASSERT_NEAR(got, want, 1e-6) << "level " << l << ", frame " << i << " at " << x << "," << y;
            }
          }
      }
    }
    if (gutter == 0) {
      // Guards the test itself: if gutter 0 also matched, the comparisons above could not detect a
      // missing gutter.
      EXPECT_GT(worst, 1e-3) << "without a gutter the cells' edges should blend with their neighbours";
    }
  }
}

}  // namespace
}  // namespace vundral
