// Layouts, normal conventions and 16-bit heightmaps as written to files,
// against literal computations from the texture's own fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/cli/error_text.h"
#include "decoded_files.h"
#include "export/export.h"
#include "engine/random_source.h"
#include "engine/shading.h"
#include "io/image_io.h"
#include "test_files.h"
#include "tests/engine/texture_fixture.h"

namespace vundral {
namespace {

using test::TempDir;

using testing::SmallFilteredTexture;

// The channel rule: the low 8 bits of the truncated value, 0 for
// what is not a number.
unsigned Byte(double v) {
  if (std::isnan(v)) return 0;
  return unsigned(static_cast<long long>(v)) & 0xFF;
}

// The normal map's pixel from the slopes (differences toward the right and
// the lower neighbour, wrapping; drawing keeps no slope map), written out
// from the convention's definition.
Argb LiteralNormal(const TWaterTexture& t, int frame, int x, int y, double s, NormalConvention c) {
  const HeightField& h = *t.Frame[std::size_t(frame)].Heightmap;
  const auto at = [&](int u, int v) { return h[std::size_t(u % t.Width + (v % t.Height) * t.Width)]; };
  const double dX = at(x, y) - at(x + 1, y);
  const double dY = at(x, y) - at(x, y + 1);
  const double nx = -((dX / t.MaxDeviation) * s) / std::sqrt(2.0);
  const double ny = -((dY / t.MaxDeviation) * s) / std::sqrt(2.0);
  const double nz = std::sqrt(1 - nx * nx - ny * ny);
  const double red = c == NormalConvention::kClassic ? 127.0 + nx * 127.0 : 127.0 + (-nx) * 127.0;
  const double green = c == NormalConvention::kDirectX ? 127.0 + (-ny) * 127.0 : 127.0 + ny * 127.0;
  return MakeArgb(255, Byte(red), Byte(green), Byte(127.0 + nz * 127.0));
}

// The 16-bit sample, from the heights and the range over all frames found
// here.
std::uint16_t LiteralSample(const TWaterTexture& t, int frame, int x, int y, double s) {
  double lo = 0, hi = 0;
  bool first = true;
  for (const TFrame& f : t.Frame)
    for (double h : *f.Heightmap) {
      if (first || h < lo) lo = h;
      if (first || h > hi) hi = h;
      first = false;
    }
  double v = ((*t.Frame[std::size_t(frame)].Heightmap)[std::size_t(x + y * t.Width)] - lo) / (hi - lo);
  v = std::isnan(v) || v < 0 ? 0 : v > 1 ? 1 : v;
  return std::uint16_t(static_cast<long long>((v * s) * 65535.0));
}

struct LayoutCase {
  const char* name;
  ExportLayout layout;
  int columns;
};
const LayoutCase kLayouts[] = {
    {"strip", ExportLayout::kStrip, 0},
    {"grid-auto", ExportLayout::kGrid, 0},
    {"grid-2", ExportLayout::kGrid, 2},   // 5 frames: a last row with one frame
    {"grid-9", ExportLayout::kGrid, 9},   // more columns than frames
    {"frames", ExportLayout::kFrames, 0},
};

// Which frame a sheet pixel shows, or -1 for an empty cell; x and y become
// the position inside the frame.
int FrameAt(int sheetX, int sheetY, int w, int h, SheetShape shape, int frames, int* x, int* y) {
  *x = sheetX % w;
  *y = sheetY % h;
  const int i = (sheetY / h) * shape.Columns + sheetX / w;
  return i < frames ? i : -1;
}

TEST(SheetShape, ColumnsAndRows) {
  const struct {
    int frames, columns;
    SheetShape want;
  } cases[] = {
      {1, 0, {1, 1}},  {2, 0, {2, 1}},  {5, 0, {3, 2}},   {8, 0, {3, 3}},   {9, 0, {3, 3}},
      {10, 0, {4, 3}}, {16, 0, {4, 4}}, {17, 0, {5, 4}},  {256, 0, {16, 16}}, {5, 2, {2, 3}},
      {6, 3, {3, 2}},  {3, 10, {3, 1}}, {1, 256, {1, 1}}, {256, 1, {1, 256}}, {7, 7, {7, 1}},
  };
  for (const auto& c : cases) {
    const SheetShape got = GridShape(c.frames, c.columns);
    EXPECT_EQ(got, c.want) << c.frames << " frames, " << c.columns << " columns: " << got.Columns << " x "
                           << got.Rows;
  }
  ExportSettings strip;
  EXPECT_EQ(SheetShapeOf(strip, 7), (SheetShape{7, 1}));
  ExportSettings frames;
  frames.Layout = ExportLayout::kFrames;
  EXPECT_EQ(SheetShapeOf(frames, 7), (SheetShape{1, 1}));
}

// Every layout with every convention, for 1 and 5 frames: the pictures hold
// the literal normals at the row-major places, empty cells transparent
// black; the texture's own image keeps the classic normals.
TEST(ExportForms, NormalConventionsInEveryLayout) {
  const double s = 0.9;
  for (int frames : {1, 5}) {
    auto t = SmallFilteredTexture(frames);
    DrawSettings drawn;
    drawn.Mode = DrawMode::kNormalMap;
    drawn.Strength = s;
    ASSERT_TRUE(ApplyDraw(*t, drawn, nullptr, ExecutionContext{}));
    std::vector<TPixmap> before;
    for (int i = 0; i < frames; ++i) before.push_back(t->Image->Frame(i));
    for (NormalConvention c : {NormalConvention::kClassic, NormalConvention::kOpenGl, NormalConvention::kDirectX}) {
      DrawSettings wanted = drawn;
      wanted.Normals = c;
      for (const LayoutCase& l : kLayouts) {
        SCOPED_TRACE(std::string(l.name) + ", convention " + std::to_string(int(c)) + ", " +
                     std::to_string(frames) + " frames");
        TempDir dir;
        ExportSettings e;
        e.Layout = l.layout;
        e.Columns = l.columns;
        const std::string stem = dir.File("w");
        auto written = ExportTexture(*t, drawn, wanted, e, nullptr, stem, ExecutionContext{});
        ASSERT_TRUE(written) << EnglishText(written.AsStatus());
        ASSERT_EQ(written.Value(), ExportPictureFiles(e, frames, stem));
        const SheetShape shape = SheetShapeOf(e, frames);
        for (std::size_t file = 0; file < written.Value().size(); ++file) {
          auto loaded = LoadImage(written.Value()[file]);
          ASSERT_TRUE(loaded) << EnglishText(loaded.AsStatus());
          const TPixmap& sheet = loaded.Value()->Frame(0);
          ASSERT_EQ(sheet.Width(), 6 * shape.Columns);
          ASSERT_EQ(sheet.Height(), 4 * shape.Rows);
          for (int Y = 0; Y < sheet.Height(); ++Y)
            for (int X = 0; X < sheet.Width(); ++X) {
              int x = 0, y = 0;
              const int i = l.layout == ExportLayout::kFrames ? (x = X, y = Y, int(file))
                                                              : FrameAt(X, Y, 6, 4, shape, frames, &x, &y);
              const Argb want = i < 0 ? 0u : LiteralNormal(*t, i, x, y, s, c);
              ASSERT_EQ(sheet.ReadPixel(X, Y), want) << "at " << X << "," << Y;
            }
        }
      }
    }
    for (int i = 0; i < frames; ++i)
      EXPECT_EQ(0, std::memcmp(before[std::size_t(i)].Data(), t->Image->Frame(i).Data(), before[std::size_t(i)].ByteSize()));
  }
}

// 16 bits in every layout, from the heights, not from the 8-bit picture:
// greyscale, depth 16, only IHDR, IDAT and IEND.
TEST(ExportForms, SixteenBitHeightmapsInEveryLayout) {
  const double s = 0.8;
  for (int frames : {1, 5}) {
    auto t = SmallFilteredTexture(frames);
    DrawSettings drawn;
    drawn.Mode = DrawMode::kHeightmap;
    drawn.Strength = s;
    ASSERT_TRUE(ApplyDraw(*t, drawn, nullptr, ExecutionContext{}));
    for (const LayoutCase& l : kLayouts) {
      SCOPED_TRACE(std::string(l.name) + ", " + std::to_string(frames) + " frames");
      TempDir dir;
      ExportSettings e;
      e.Layout = l.layout;
      e.Columns = l.columns;
      e.Depth = 16;
      auto written = ExportTexture(*t, drawn, drawn, e, nullptr, dir.File("h"), ExecutionContext{});
      ASSERT_TRUE(written) << EnglishText(written.AsStatus());
      const SheetShape shape = SheetShapeOf(e, frames);
      bool someSampleIsNotAByteTimes257 = false;
      for (std::size_t file = 0; file < written.Value().size(); ++file) {
        const test::Grey16Picture p = test::ReadGrey16Png(written.Value()[file]);
        ASSERT_EQ(p.BitDepth, 16);
        ASSERT_EQ(p.ColorType, 0);
        ASSERT_EQ(p.Chunks.front(), "IHDR");
        ASSERT_EQ(p.Chunks.back(), "IEND");
        for (std::size_t k = 1; k + 1 < p.Chunks.size(); ++k) EXPECT_EQ(p.Chunks[k], "IDAT");
        ASSERT_EQ(p.Width, 6 * shape.Columns);
        ASSERT_EQ(p.Height, 4 * shape.Rows);
        for (int Y = 0; Y < p.Height; ++Y)
          for (int X = 0; X < p.Width; ++X) {
            int x = 0, y = 0;
            const int i = l.layout == ExportLayout::kFrames ? (x = X, y = Y, int(file))
                                                            : FrameAt(X, Y, 6, 4, shape, frames, &x, &y);
            const std::uint16_t got = p.Samples[std::size_t(X + Y * p.Width)];
            ASSERT_EQ(got, i < 0 ? 0 : LiteralSample(*t, i, x, y, s)) << "at " << X << "," << Y;
            if (got % 257 != 0) someSampleIsNotAByteTimes257 = true;
          }
      }
      EXPECT_TRUE(someSampleIsNotAByteTimes257) << "samples look widened from 8 bits";
    }
  }
}

// A grid of the texture mode holds the animation image's frames exactly.
TEST(ExportForms, GridCellsAreTheFramesOfTheImage) {
  auto t = SmallFilteredTexture(7);
  const DrawSettings drawn;  // texture mode
  ASSERT_TRUE(ApplyDraw(*t, drawn, nullptr, ExecutionContext{}));
  TempDir dir;
  ExportSettings e;
  e.Layout = ExportLayout::kGrid;
  e.Columns = 3;
  ASSERT_TRUE(ExportTexture(*t, drawn, drawn, e, nullptr, dir.File("g"), ExecutionContext{}));
  auto grid = LoadImage(dir.File("g.png"));
  ASSERT_TRUE(grid);
  ASSERT_EQ(grid.Value()->Width(), 18);
  ASSERT_EQ(grid.Value()->Height(), 12);
  for (int Y = 0; Y < 12; ++Y)
    for (int X = 0; X < 18; ++X) {
      int x = 0, y = 0;
      const int i = FrameAt(X, Y, 6, 4, {3, 3}, 7, &x, &y);
      ASSERT_EQ(grid.Value()->Frame(0).ReadPixel(X, Y), i < 0 ? 0u : t->Image->Frame(i).ReadPixel(x, y))
          << X << "," << Y;
    }
}

// Shading into a new image gives what the texture's own pass gives, in
// every mode, and leaves the texture's image alone; the same from the kept
// slope map (before drawing) as from the heights alone (drawing keeps no
// slope map).
TEST(ExportForms, ShadingIntoANewImageEqualsTheTexturesOwnPass) {
  TPixmap picture(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) picture.WritePixel(x, y, MakeArgb(40 * x, 80 * y, 255 - 30 * x, 7 * y));
  TImage reference(5, 3, 1);
  reference.LockFrame(0) = picture;
  const DrawMode modes[] = {DrawMode::kHeightmap, DrawMode::kNormalMap, DrawMode::kTexture, DrawMode::kReference};
  for (DrawMode mode : modes) {
    auto t = SmallFilteredTexture(3);
    DrawSettings draw;
    draw.Mode = mode;
    draw.Strength = 0.7;
    draw.LightX = -0.3;
    draw.Ambient = 0xFF102030u;
    draw.Light = 0xFFF0E0D0u;
    auto shaded = ShadeNewImage(*t, draw, &reference, ExecutionContext{});
    ASSERT_TRUE(shaded) << EnglishText(shaded.AsStatus());
    EXPECT_FALSE(t->Image) << "the texture's image is not made";
    ASSERT_TRUE(ApplyDraw(*t, draw, &reference, ExecutionContext{}));
    auto fromHeights = ShadeNewImage(*t, draw, &reference, ExecutionContext{});
    ASSERT_TRUE(fromHeights) << EnglishText(fromHeights.AsStatus());
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(0, std::memcmp(shaded.Value()->Frame(i).Data(), t->Image->Frame(i).Data(),
                               t->Image->Frame(i).ByteSize()))
          << "mode " << int(mode) << ", frame " << i;
      EXPECT_EQ(0, std::memcmp(fromHeights.Value()->Frame(i).Data(), t->Image->Frame(i).Data(),
                               t->Image->Frame(i).ByteSize()))
          << "mode " << int(mode) << ", frame " << i << ", from the heights";
    }
  }
}

TEST(ExportForms, FieldsThatAreGoneOrAMismatchedDepthAreErrors) {
  auto t = SmallFilteredTexture(2);
  DrawSettings drawn;
  drawn.Mode = DrawMode::kNormalMap;
  ASSERT_TRUE(ApplyDraw(*t, drawn, nullptr, ExecutionContext{}));
  TempDir dir;
  ExportSettings sixteen;
  sixteen.Depth = 16;
  const auto notHeightmap = ExportTexture(*t, drawn, drawn, sixteen, nullptr, dir.File("a"), ExecutionContext{});
  ASSERT_FALSE(notHeightmap);
  EXPECT_EQ(notHeightmap.AsStatus().Code(), ErrorCode::kDepthOutsideHeightmap);
  t->ReleaseFields();
  DrawSettings opengl = drawn;
  opengl.Normals = NormalConvention::kOpenGl;
  const auto gone = ExportTexture(*t, drawn, opengl, ExportSettings{}, nullptr, dir.File("b"), ExecutionContext{});
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.AsStatus().Code(), ErrorCode::kHeightsNotKept) << EnglishText(gone.AsStatus());
  EXPECT_TRUE(
      ExportTexture(*t, drawn, drawn, ExportSettings{}, nullptr, dir.File("c"), ExecutionContext{}));  // as drawn: fine
  EXPECT_TRUE(dir.Entries().size() == 1);
  // The convention outside the normal-map mode changes nothing, so nothing
  // is shaded again.
  DrawSettings texture;
  RandomSource random;
  auto u = SmallFilteredTexture(2);
  ASSERT_TRUE(ApplyDraw(*u, texture, nullptr, ExecutionContext{}));
  u->ReleaseFields();
  DrawSettings textureOpenGl = texture;
  textureOpenGl.Normals = NormalConvention::kOpenGl;
  EXPECT_TRUE(ExportTexture(*u, texture, textureOpenGl, ExportSettings{}, nullptr, dir.File("d"), ExecutionContext{}));
}

}  // namespace
}  // namespace vundral
