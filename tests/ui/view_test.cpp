// The preview's view controls, the lit view's rule, the feedback notes and
// the export dialog's help, on the scripted toolkit.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "app/cli/error_text.h"
#include "engine/random_source.h"
#include "tests/ui/ui_fixture.h"
#include "engine/blend_report.h"
#include "ui/jobs.h"
#include "ui/blend_preview.h"
#include "ui/feedback.h"
#include "ui/lit_view.h"
#include "ui/preview_view.h"
#include "ui/settings_export.h"
#include "ui/view_menu.h"

namespace vundral::ui {
namespace {

// --- the lit view's rule ---

TImage FlatNormalMap(int width, int height) {
  TImage image(width, height, 1);
  TPixmap& pixels = image.LockFrame(0);
  // The engine's flat normal: (0, 0, 1) written as 127 + n * 127.
  for (int y = 0; y < height; ++y) {
    // Every pixel gets the same value, so every position of the lit frame must come out as one
    // colour.
    for (int x = 0; x < width; ++x) pixels.WritePixel(x, y, MakeArgb(255, 127, 127, 254));
  }
  image.UnlockFrame(0);
  return image;
}

TEST(LitView, AFlatMapLitStraightOnIsTheBaseColourLitStraightOn) {
  LitLight light;
  light.Base = MakeArgb(255, 40, 90, 160);
  light.Ambient = 0.2;
  light.Specular = 0.25;
  // Facing the light: Lambert gives the base colour itself, the highlight
  // its whole 0.25 * 255 = 63.75 on every channel.
  const Argb straightOn = MakeArgb(255, 104, 154, 224);
  const TImage flat = FlatNormalMap(5, 3);
  // A flat normal has nothing sideways for a convention to flip, so all three must give the
  // identical colour.
  for (NormalConvention convention :
       {NormalConvention::kClassic, NormalConvention::kOpenGl, NormalConvention::kDirectX}) {
    TPixmap lit(5, 3);
    LightFrame(flat.Frame(0), convention, light, lit);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) ASSERT_EQ(lit.ReadPixel(x, y), straightOn) << x << "," << y;
    }
  }

  // The light moved: less Lambert, no full highlight, so darker.
  TPixmap moved(5, 3);
  // The centre pixel (2, 1) is checked twice: unequal to the straight-on colour, and red below
  // 104, so the pixel is darker and not merely different.
  LightFrame(flat.Frame(0), NormalConvention::kClassic, LitLight::Towards(0.6, -0.3, light), moved);
  EXPECT_NE(moved.ReadPixel(2, 1), straightOn);
  EXPECT_LT(RedOf(moved.ReadPixel(2, 1)), 104u);
}

// The engine's own normal maps of a wavy texture in the three conventions
// light alike: the view undoes what the convention flipped. A light from the
// left (-x) brightens the slopes that face left, whatever the convention.
TEST(LitView, EveryConventionOfTheSameWavesLightsTheSame) {
  // A fixed seed makes the texture, and so both counts below, the same from run to run.
  RandomSource random(4242);
  WaterParameters water;
  water.Width = 32;
  water.Height = 32;
  water.Frames = 1;
  water.Waves = 6;
  water.WaveSizeMin = 8;
  water.WaveSizeMax = 16;
  auto created = TWaterTexture::Create(water, random, ExecutionContext{});
  ASSERT_TRUE(created.Ok());
  std::unique_ptr<TWaterTexture> texture = std::move(created).Value();
  // Each step is asserted, so a failure stops the test before the comparison runs on a half-made
  // texture.
  ASSERT_TRUE(texture->RenderHeightmap(ExecutionContext{}));
  ASSERT_TRUE(texture->BlurNone());
  ASSERT_TRUE(texture->RenderDeviationmap(ExecutionContext{}));
  // The light comes from -x, so slopes with a negative x component in their normal are the ones
  // expected to be brighter.
  const LitLight light = LitLight::Towards(-0.7, 0.2, LitLight{});
  const NormalConvention conventions[] = {NormalConvention::kClassic, NormalConvention::kOpenGl,
                                          NormalConvention::kDirectX};
  std::vector<TPixmap> lit;
  std::vector<TPixmap> maps;
  for (NormalConvention convention : conventions) {
    ASSERT_TRUE(texture->DrawNormalMap(1.0, convention, ExecutionContext{}));
    // DrawNormalMap redraws frame 0 of the same image on each pass, so the map is copied into maps
    // before the next convention overwrites it.
    maps.push_back(texture->Image->Frame(0));
    lit.emplace_back(32, 32);
    LightFrame(texture->Image->Frame(0), convention, light, lit.back());
  }
  int differing = 0;
  int brighter = 0;
  const LitLight straight;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // c starts at 1: every other convention is compared with the classic one at index 0.
      for (std::size_t c = 1; c < lit.size(); ++c) {
        // A flipped component rounds on the other side of 127: one level
        // of the normal, a few of the sharp highlight.
        const auto a = DecodeNormal(maps[0].ReadPixel(x, y), conventions[0]);
        const auto b = DecodeNormal(maps[c].ReadPixel(x, y), conventions[c]);
        // A gap of 1.5 / 127 allows one byte level of rounding; anything larger in a decoded
        // component counts as a difference.
        for (int k = 0; k < 3; ++k) differing += std::abs(a[std::size_t(k)] - b[std::size_t(k)]) > 1.5 / 127 ? 1 : 0;
        const Argb litA = lit[0].ReadPixel(x, y);
        const Argb litB = lit[c].ReadPixel(x, y);
        // The lit blue channel may drift by up to 8 levels, because the sharp highlight magnifies
        // that one level of rounding.
        differing += std::abs(int(BlueOf(litA)) - int(BlueOf(litB))) > 8 ? 1 : 0;
      }
      std::array<double, 3> n = DecodeNormal(maps[0].ReadPixel(x, y), NormalConvention::kClassic);
      // LightNormal of (0, 0, 1) is what flat water looks like under the same light, and it serves
      // as the threshold for brighter.
      if (n[0] < -0.2 && BlueOf(lit[0].ReadPixel(x, y)) > BlueOf(LightNormal({0, 0, 1}, light))) ++brighter;
    }
  }
  // Zero means that at every pixel the three conventions decode and light alike within those
  // tolerances.
  EXPECT_EQ(differing, 0);
  EXPECT_GT(brighter, 0) << "slopes facing the light are lit brighter than flat water";
  (void)straight;
}

// --- zoom and tiling ---

TEST(PreviewLayout, FitKeepsTheTextureOrTheBlockOfTilesWhollyInside) {
  struct Case {
    gui::Size Canvas;
    int Width, Height;
    Tiling Tiles;
  };
  // The cases cover a texture smaller than the canvas, one far larger, extreme aspect ratios and
  // an odd-sized canvas, each with a different tiling.
  const Case cases[] = {
      {{300, 200}, 128, 128, Tiling::kFill}, {{300, 200}, 1024, 1024, Tiling::kOne},
      {{300, 200}, 1024, 64, Tiling::kTwo},  {{640, 480}, 7, 13, Tiling::kThree},
      {{301, 199}, 4096, 1, Tiling::kOne},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
    const double zoom = FitZoom(c.Canvas, c.Width, c.Height, c.Tiles);
    const TileGrid grid = LayTiles(c.Canvas, c.Width, c.Height, zoom, c.Tiles);
    // The test uses the tiling's enum value as the number of tiles per side, and bounds kFill as
    // one tile.
    const int n = c.Tiles == Tiling::kFill ? 1 : int(c.Tiles);
    EXPECT_LE(n * grid.TileWidth, c.Canvas.Width);
    EXPECT_LE(n * grid.TileHeight, c.Canvas.Height);
    // Filling one side: no more than a tile's rounding away from its edge.
    EXPECT_TRUE(n * grid.TileWidth >= c.Canvas.Width - n * 2 || n * grid.TileHeight >= c.Canvas.Height - n * 2);
    // kFill is exempt from the origin check; only a fixed block of tiles must start inside the
    // canvas.
    if (c.Tiles != Tiling::kFill) {
      EXPECT_GE(grid.OriginX, 0);
      EXPECT_GE(grid.OriginY, 0);
    }
  }
}

TEST(PreviewLayout, ZoomAndSpeedStepThroughTheirLadders) {
  EXPECT_EQ(ZoomStep(1.0, 1), 1.5);
  EXPECT_EQ(ZoomStep(1.0, -1), 2.0 / 3);
  // Three steps up and three down must land exactly on 1.0 under EXPECT_EQ, so stepping may not
  // build up rounding error.
  EXPECT_EQ(ZoomStep(ZoomStep(1.0, 3), -3), 1.0);
  // 0.7 lies between the rungs 2/3 and 1, so a step lands on the nearest rung in that direction
  // and does not scale 0.7.
  EXPECT_EQ(ZoomStep(0.7, -1), 2.0 / 3) << "a fitted zoom steps to its neighbours";
  EXPECT_EQ(ZoomStep(0.7, 1), 1.0);
  // 16 and 1/16 are the ends of the zoom ladder: a step past either end returns that end.
  EXPECT_EQ(ZoomStep(16.0, 5), 16.0);
  EXPECT_EQ(ZoomStep(1.0 / 16, -1), 1.0 / 16);
  // Speed moves in steps of 5 and stops at 60 at the top and at 1 at the bottom.
  EXPECT_EQ(SpeedStep(10, 1), 15);
  EXPECT_EQ(SpeedStep(10, -1), 5);
  EXPECT_EQ(SpeedStep(60, 1), 60);
  EXPECT_EQ(SpeedStep(1, -1), 1);
  // An English translation with no words of its own is enough to switch the decimal separator.
  const gui::Translation english{gui::Language::kEnglish, {}};
  EXPECT_EQ(ZoomText(gui::GermanTranslation(), 1.0), "100 %");
  // One third shows with one decimal, with a comma in German and a point in English.
  EXPECT_EQ(ZoomText(gui::GermanTranslation(), 1.0 / 3), "33,3 %");
  EXPECT_EQ(ZoomText(english, 1.0 / 3), "33.3 %");
}

// --- the view on the scripted toolkit ---

class ViewTest : public UiTest {
 protected:
  TViewMenu& View() { return *program.ViewMenu; }
  // Clearing the log first makes FrameDraws see only the draws of this paint.
  void Paint() {
    tk.ClearCanvasLog();
    tk.PushEvent({gui::EventId::kPaint, program.PreviewCanvas, 0});
    Pump();
  }
  // Builds a new vector on each call, so a test that keeps an entry across calls copies it.
  std::vector<CanvasOp> FrameDraws() const {
    std::vector<CanvasOp> frames;
    for (const CanvasOp& op : tk.CanvasLog()) {
      if (op.Op == CanvasOp::Kind::kFrame) frames.push_back(op);
    }
    return frames;
  }
  // The member pointer lets each test pick the draw dialog's radio; every texture made here is 64
  // by 32 with 4 frames.
  void MakeTexture(gui::Gadget (TSettingsDraw::*radio)) {
    CreateTexture(64, 32, 4);
    BlurWith(Blur().BlurNoneRadio);
    DrawWith(Draw().*radio);
  }
};

TEST_F(ViewTest, TheAnsichtMenuFollowsTheOriginalMenusWithItsKeys) {
  // Gadget handles are compared here as creation order: the Ansicht menu must come after the draw
  // item.
  EXPECT_GT(program.MenuView, program.MenuItemDraw);
  EXPECT_EQ(tk.State(program.MenuView).Text, "&Ansicht");
  const std::pair<int, const char*> keys[] = {
      {TViewMenu::cViewZoomIn, "Ctrl++"},      {TViewMenu::cViewZoomOut, "Ctrl+-"},
      {TViewMenu::cViewFit, "Ctrl+0"},         {TViewMenu::cViewActualSize, "Ctrl+1"},
      {TViewMenu::cViewPause, "Space"},        {TViewMenu::cViewPreviousFrame, "Left"},
      {TViewMenu::cViewNextFrame, "Right"},
  };
  for (const auto& [tag, shortcut] : keys) EXPECT_EQ(tk.State(tk.MenuItemWithTag(tag)).Shortcut, shortcut);
  // A ButtonState of 1 marks the tiling item as checked.
  EXPECT_EQ(tk.ButtonState(View().ItemTilesFill), 1) << "the standard view is the default";
  EXPECT_FALSE(tk.IsChoosable(View().ItemNextFrame)) << "single frames only while paused";
}

TEST_F(ViewTest, ZoomFitAndOneToOneChangeTheDrawnScale) {
  MakeTexture(&TSettingsDraw::DrawHeightmapRadio);
  Paint();
  ASSERT_FALSE(FrameDraws().empty());
  // A width of 0 in the canvas log means the frame is drawn at its own size.
  EXPECT_EQ(FrameDraws()[0].Width, 0) << "1:1 draws the frame unscaled";

  Choose(TViewMenu::cViewZoomIn);
  Paint();
  // One step up from 1 is 1.5, so 64 x 32 becomes 96 x 48 and the second tile starts at x = 96.
  EXPECT_EQ(std::make_pair(FrameDraws()[0].Width, FrameDraws()[0].Height), std::make_pair(96, 48));
  EXPECT_EQ(FrameDraws()[1].X, 96) << "the tiles follow the scaled size";

  // Two wheel steps down from 1.5 go through 1 to 2/3, giving 42.67 x 21.33, which is drawn as 43
  // x 21.
  tk.CtrlWheel(program.PreviewCanvas, -2);
  Pump();
  Paint();
  EXPECT_EQ(std::make_pair(FrameDraws()[0].Width, FrameDraws()[0].Height), std::make_pair(43, 21));

  // One tile and a fit give a single draw, which must lie inside the 300 x 200 canvas.
  Choose(TViewMenu::cViewTilesOne);
  Choose(TViewMenu::cViewFit);
  Paint();
  ASSERT_EQ(FrameDraws().size(), 1u);
  const CanvasOp fitted = FrameDraws()[0];  // a copy: FrameDraws() returns a new list
  EXPECT_GE(fitted.X, 0);
  EXPECT_GE(fitted.Y, 0);
  EXPECT_LE(fitted.X + fitted.Width, 300);
  EXPECT_LE(fitted.Y + fitted.Height, 200);
  // The width binds: 300 / 64 is about 4.69, which makes the height 150 and leaves it inside 200;
  // 298 allows for rounding.
  EXPECT_GE(fitted.Width, 298) << "the texture fills the width it can";

  Choose(TViewMenu::cViewActualSize);
  Choose(TViewMenu::cViewTilesFill);
  Paint();
  // 35 draws matches 300/64 and 200/32 rounded up, which are 5 columns and 7 rows of tiles at 1:1.
  EXPECT_EQ(FrameDraws().size(), 5u * 7u) << "back to the standard tiles";
  EXPECT_EQ(FrameDraws()[0].Width, 0);
}

TEST_F(ViewTest, PauseStopsTheFramesAndRightAndLeftStepExactlyOne) {
  MakeTexture(&TSettingsDraw::DrawHeightmapRadio);
  // Each call moves the clock on by 150 ms, repaints, and returns the index of the first frame
  // drawn.
  auto shown = [&] {
    tk.AdvanceClock(150);
    Paint();
    return FrameDraws().at(0).Frame;
  };
  const int playing = shown();
  EXPECT_NE(shown(), playing) << "playing, the frames move on";
  Choose(TViewMenu::cViewPause);
  const int paused = shown();
  for (int i = 0; i < 5; ++i) ASSERT_EQ(shown(), paused);
  Choose(TViewMenu::cViewNextFrame);
  // Frames wrap over the 4 frames, so the next one after paused is (paused + 1) % 4.
  EXPECT_EQ(shown(), (paused + 1) % 4);
  Choose(TViewMenu::cViewPreviousFrame);
  Choose(TViewMenu::cViewPreviousFrame);
  // Two steps back from paused + 1 is paused - 1, written (paused + 3) % 4 to stay non-negative;
  // for example, paused 0 gives 3.
  EXPECT_EQ(shown(), (paused + 3) % 4);
  // The status bar counts frames from 1, so index 3 shows as "Frame 4 / 4".
  EXPECT_NE(tk.State(program.MainWindow).StatusInfo.find("Frame " + std::to_string((paused + 3) % 4 + 1) + " / 4"),
            std::string::npos)
      << tk.State(program.MainWindow).StatusInfo;
  EXPECT_NE(tk.State(program.MainWindow).StatusInfo.find("64 × 32"), std::string::npos);
  Choose(TViewMenu::cViewPause);
  // Unpausing makes stepping by single frames unavailable again.
  EXPECT_FALSE(tk.IsChoosable(View().ItemNextFrame));
}

TEST_F(ViewTest, TheLitViewDrawsLitFramesOfANormalMapAndNeverChangesTheTexture) {
  MakeTexture(&TSettingsDraw::DrawNormalMapRadio);
  const TImage* own = program.CurrentTexture->Image.get();
  // The generation of the texture's own frame is kept, so a write to it during lighting would show
  // as a new value.
  const std::uint64_t generation = own->FrameGeneration(0);
  Choose(TViewMenu::cViewLit);
  Paint();
  const TImage* drawn = FrameDraws().at(0).Image;
  // The lit view paints an image of its own, not the texture's.
  EXPECT_NE(drawn, own);
  const Argb before = drawn->Frame(FrameDraws()[0].Frame).ReadPixel(10, 10);
  // A press at (10, 10) and a release at (20, 30) drag the light before the repaint.
  tk.Mouse(program.PreviewCanvas, 10, 10, true);
  tk.Mouse(program.PreviewCanvas, 20, 30, false);
  Pump();
  Paint();
  const TImage* relit = FrameDraws().at(0).Image;
  int changed = 0;
  for (int x = 0; x < 64; ++x) changed += relit->Frame(FrameDraws()[0].Frame).ReadPixel(x, 10) != before ? 1 : 0;
  EXPECT_GT(changed, 0) << "moving the light changes the pixels";
  EXPECT_EQ(own->FrameGeneration(0), generation) << "the texture's own image is untouched";
}

// --- the flipbook's in-between frames ---

// Bilinear between pixel centres, wrapping, of one byte channel.
double ChannelAt(const TPixmap& p, int c, double x, double y) {
  // floor, unlike truncation, sends negative positions to the pixel on their left; ax and ay are
  // the weights toward x0 + 1 and y0 + 1.
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const double ax = x - x0, ay = y - y0;
  auto at = [&](int i, int j) {
    // The double modulo wraps negative indices: i = -1 on width 4 gives ((-1 % 4) + 4) % 4 = 3.
    i = ((i % p.Width()) + p.Width()) % p.Width();
    j = ((j % p.Height()) + p.Height()) % p.Height();
    // Each pixel is four bytes in its row, and c picks the byte within it.
    return double(p.Row(j)[std::size_t(i) * 4 + std::size_t(c)]);
  };
  // At whole-number positions ax = ay = 0, so the result is the pixel itself.
  return (1 - ay) * ((1 - ax) * at(x0, y0) + ax * at(x0 + 1, y0)) + ay * ((1 - ax) * at(x0, y0 + 1) + ax * at(x0 + 1, y0 + 1));
}

// On a small table of pictures and vectors every channel of the drawn
// in-between frame is the formula's value rounded to the nearest byte.
TEST(InBetweenFrames, EveryChannelIsTheFormulaRounded) {
  struct Case {
    int W, H;
    double B, X0, Y0, X1, Y1;
  };
  // The vectors mix whole, fractional and negative values, plus some larger than the texture,
  // which wrap.
  const Case cases[] = {{4, 3, 0.5, 1.0, 0.0, 1.0, 0.0}, {5, 5, 0.3, -1.5, 2.25, 0.5, -0.75}, {2, 7, 0.9, 7.0, -3.5, 0, 0}};
  for (const Case& c : cases)
    for (BlendMode mode : {BlendMode::kNone, BlendMode::kCrossfade, BlendMode::kMotion}) {
      SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " mode " + std::to_string(int(mode)));
      TPixmap f0(c.W, c.H), f1(c.W, c.H), out(c.W, c.H);
      for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x) {
          const unsigned i = unsigned(y * c.W + x);
          // Different odd factors on the index make neighbouring pixels differ in every channel,
          // so reading the wrong source pixel shows up.
          f0.WritePixel(x, y, MakeArgb(255, i * 37 % 256, i * 91 % 256, 255 - i * 13 % 256));
          f1.WritePixel(x, y, MakeArgb(200, i * 53 % 256, 17, i * 29 % 256));
        }
      const std::size_t n = std::size_t(c.W * c.H);
      MotionField v0{std::vector<double>(n, c.X0), std::vector<double>(n, c.Y0)};
      MotionField v1{std::vector<double>(n, c.X1), std::vector<double>(n, c.Y1)};
      // One pixel's vector differs from the rest, so a blend that reads another pixel's vector
      // fails at index 1.
      v0.X[1] += 0.5;  // read where it stands
      std::vector<double> a, b, blended;
      // a, b and blended are work buffers handed to BlendPixmaps together with the output.
      BlendPixmaps(f0, f1, c.B, mode, &v0, &v1, out, a, b, blended);
      for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x)
          for (int ch = 0; ch < 4; ++ch) {
            const std::size_t i = std::size_t(y * c.W + x);
            // For kNone the expected value is frame 0 unchanged, since ChannelAt at whole
            // positions returns the pixel itself.
            double want = ChannelAt(f0, ch, x, y);
            if (mode == BlendMode::kCrossfade) want = (1 - c.B) * want + c.B * ChannelAt(f1, ch, x, y);
            // Motion reads frame 0 moved back by b times its vector and frame 1 forward by 1 - b
            // times its own, then mixes them; for example, b = 0.5 with v0.X = 1 reads frame 0 at
            // x - 0.5.
            if (mode == BlendMode::kMotion)
              want = (1 - c.B) * ChannelAt(f0, ch, x - c.B * v0.X[i], y - c.B * v0.Y[i]) +
                     c.B * ChannelAt(f1, ch, x + (1 - c.B) * v1.X[i], y + (1 - c.B) * v1.Y[i]);
            // 0.5 allows rounding to the nearest byte; 1e-9 absorbs floating-point error at exact
            // halves.
            ASSERT_NEAR(double(out.Row(y)[std::size_t(x) * 4 + std::size_t(ch)]), want, 0.5 + 1e-9)
                << x << "," << y << " channel " << ch;
          }
    }
}

// Chosen in the Ansicht menu, the preview runs on the clock and draws the
// blend of frame k and k + 1 at b, from the vectors as the export writes
// them; the status bar shows k and b; "ohne" draws the frames themselves.
TEST_F(ViewTest, TheBlendingsDrawTheInBetweenFramesOnTheClock) {
  MakeTexture(&TSettingsDraw::DrawTextureRadio);
  const TImage* own = program.CurrentTexture->Image.get();
  ExportSettings form;
  form.MotionVectors = true;
  // These are the vectors an export with motion vectors writes; they are decoded per frame below
  // to build the expected blend.
  auto made = MotionVectorFrames(*program.CurrentTexture, form, ExecutionContext{});
  ASSERT_TRUE(made.Ok());
  for (int tag : {TViewMenu::cViewBlendCrossfade, TViewMenu::cViewBlendMotion}) {
    SCOPED_TRACE(tag);
    Choose(tag);
    EXPECT_EQ(tk.ButtonState(tag == TViewMenu::cViewBlendMotion ? View().ItemBlendMotion : View().ItemBlendCrossfade), 1);
    EXPECT_EQ(tk.ButtonState(View().ItemBlendNone), 0);
    Paint();  // the clock starts at the frame shown
    tk.AdvanceClock(50);  // half a frame at 10 frames per second
    // The in-between frame drawn now is that blending of frame k and k + 1.
    auto drawsBlend = [&](BlendMode mode) {
      Paint();
      ASSERT_FALSE(FrameDraws().empty());
      const TImage* drawn = FrameDraws()[0].Image;
      ASSERT_NE(drawn, own);
      const std::string& info = tk.State(program.MainWindow).StatusInfo;
      const std::size_t at = info.find("Frame ");
      ASSERT_NE(at, std::string::npos) << info;
      // "Frame " is six characters long; the number after it counts from 1, so k is one less.
      const int k = std::stoi(info.substr(at + 6)) - 1;
      // 50 ms into a 100 ms frame gives b = 0.5, printed with the German decimal comma.
      EXPECT_NE(info.find("b = 0,50"), std::string::npos) << info;
      const MotionField v0 = DecodedMotion(made.Value(), k, MotionY::kUp);
      // The following frame wraps to 0 after the last of the 4 frames.
      const MotionField v1 = DecodedMotion(made.Value(), (k + 1) % 4, MotionY::kUp);
      TPixmap want(64, 32);
      std::vector<double> a, b, blended;
      BlendPixmaps(own->Frame(k), own->Frame((k + 1) % 4), 0.5, mode, &v0, &v1, want, a, b, blended);
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
          ASSERT_EQ(drawn->Frame(FrameDraws()[0].Frame).ReadPixel(x, y), want.ReadPixel(x, y)) << x << "," << y;
    };
    if (tag == TViewMenu::cViewBlendMotion) {
      // The vectors are made in the background: the preview cross-fades
      // until they are ready, and moves along them from then on.
      ASSERT_NO_FATAL_FAILURE(drawsBlend(BlendMode::kCrossfade));
      // This blocks until the background vectors exist, so the next paint must move along them.
      View().WaitForVectors();
      ASSERT_NO_FATAL_FAILURE(drawsBlend(BlendMode::kMotion));
    } else {
      ASSERT_NO_FATAL_FAILURE(drawsBlend(BlendMode::kCrossfade));
    }
  }
  Choose(TViewMenu::cViewBlendNone);
  tk.AdvanceClock(150);
  Paint();
  // With blending off, the texture's own image is drawn again and the status bar no longer shows
  // b.
  EXPECT_EQ(FrameDraws().at(0).Image, own);
  EXPECT_EQ(tk.State(program.MainWindow).StatusInfo.find("b = "), std::string::npos);
}

// --- saving in the background, and what the status bar tells ---

TEST_F(ViewTest, SavesAndExportsTellWhatTheyWroteAndTheLoadWhatItRead) {
  TempDir dir;
  MakeTexture(&TSettingsDraw::DrawHeightmapRadio);
  tk.ScriptFileAnswer(dir / "wave.png");
  Choose(TMenu::cFileSaveStrip);
  // A single file is named in full in the note.
  EXPECT_EQ(tk.State(program.MainWindow).NoteHistory.back(), "1 Datei geschrieben: wave.png");
  tk.ScriptFileAnswer(dir / "wave.png");
  // From one typed name four frame files are written, wave_0 to wave_3; the note lists three and
  // ends with an ellipsis.
  Choose(TMenu::cFileSaveFrames);
  EXPECT_EQ(tk.State(program.MainWindow).NoteHistory.back(),
            "4 Dateien geschrieben: wave_0.png, wave_1.png, wave_2.png, …");
  Choose(TMenu::cFileExport);
  tk.ScriptFileAnswer(dir / "sea.png");
  Click(program.ExportDialog->ExportButton);
  // The export writes the picture and a JSON file with the same stem.
  EXPECT_EQ(tk.State(program.MainWindow).NoteHistory.back(), "2 Dateien geschrieben: sea.png, sea.json");
  tk.ScriptFileAnswer(dir / "sea.json");
  Choose(TMenu::cFileLoadSettings);
  // Loading settings names the full path, not just the file name.
  EXPECT_EQ(tk.State(program.MainWindow).NoteHistory.back(), "Einstellungen geladen: " + (dir / "sea.json"));
}

TEST_F(ViewTest, WhileAnExportRunsThePreviewPlaysAndOnlyTheTextureCommandsWait) {
  TempDir dir;
  CreateTexture(128, 128, 8, 40);
  BlurWith(Blur().BlurNoneRadio);
  DrawWith(Draw().DrawNormalMapRadio);
  Choose(TMenu::cFileExport);
  Click(program.ExportDialog->ExportWebpRadio);
  tk.ScriptFileAnswer(dir / "sea.png");
  // tk.Click is used instead of the fixture's Click, which would pump until the export job ends.
  tk.Click(program.ExportDialog->ExportButton);
  // The click and what it starts, not the job's end.
  while (tk.PendingEvents() > tk.RunningJobs()) shell.RunOnce();
  ASSERT_TRUE(program.JobRunning());
  // Commands that read or replace the texture wait, while quitting, the view menu and the job's
  // cancel button stay usable.
  EXPECT_FALSE(tk.IsChoosable(program.MenuItemSaveStrip));
  EXPECT_FALSE(tk.IsChoosable(program.MenuItemExport));
  EXPECT_FALSE(tk.IsChoosable(program.MenuItemLoadSettings));
  EXPECT_FALSE(tk.IsChoosable(tk.MenuItemWithTag(TMenu::cSettingsWater)));
  EXPECT_TRUE(tk.IsChoosable(tk.MenuItemWithTag(TMenu::cFileExit)));
  EXPECT_TRUE(tk.IsChoosable(tk.MenuItemWithTag(TViewMenu::cViewPause)));
  EXPECT_TRUE(tk.IsReachable(program.Job->CancelButton));

  tk.ClearCanvasLog();
  for (int i = 0; i < 3; ++i) {
    tk.AdvanceClock(150);
    tk.Tick(shell.Timer);
    shell.RunOnce();  // the tick
    shell.RunOnce();  // its paint
  }
  // Three ticks give three presents, so the preview keeps drawing while the job runs.
  EXPECT_EQ(std::count_if(tk.CanvasLog().begin(), tk.CanvasLog().end(),
                          [](const CanvasOp& op) { return op.Op == CanvasOp::Kind::kPresent; }),
            3);
  // Pump now waits for the job, and after it the texture commands are available again.
  Pump();
  EXPECT_FALSE(program.JobRunning());
  EXPECT_FALSE(tk.IsReachable(program.Job->CancelButton));
  EXPECT_TRUE(tk.IsChoosable(program.MenuItemExport));
  EXPECT_TRUE(tk.IsChoosable(tk.MenuItemWithTag(TMenu::cSettingsWater)));
  // The WebP choice adds sea.webp alongside sea.png and sea.json.
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"sea.json", "sea.png", "sea.webp"}));
}

// --- the export dialog's help ---

TEST_F(ViewTest, TheExportDialogTellsThePictureSizeAndWarnsPast16384) {
  struct Case {
    int Width, Height, Frames;
    gui::Gadget TSettingsExport::*Layout;
    int Columns;
    const char* Size;
    const char* Auto;
    bool Warns;
  };
  // With automatic columns, 3 frames of 64 x 32 make 2 x 2 cells, 128 x 64 with one cell empty; 3
  // columns give a row of 192 x 32.
  const Case cases[] = {
      {64, 32, 3, &TSettingsExport::ExportGridRadio, 0, "128 × 64 px, 1 leere Zelle", "automatisch", false},
      {64, 32, 3, &TSettingsExport::ExportGridRadio, 3, "192 × 32 px", "", false},
      {64, 32, 3, &TSettingsExport::ExportFramesRadio, 0, "3 Dateien, je 64 × 32 px", "automatisch", false},
      {2048, 8, 9, &TSettingsExport::ExportStripRadio, 0, "18432 × 8 px", "automatisch", true},
      {2048, 8, 9, &TSettingsExport::ExportGridRadio, 0, "6144 × 24 px", "automatisch", false},
      {2048, 8, 10, &TSettingsExport::ExportGridRadio, 0, "8192 × 24 px, 2 leere Zellen", "automatisch", false},
  };
  TSettingsExport& dialog = *program.ExportDialog;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Size);
    CreateTexture(c.Width, c.Height, c.Frames, 1);
    BlurWith(Blur().BlurNoneRadio);
    DrawWith(Draw().DrawHeightmapRadio);
    Choose(TMenu::cFileExport);
    // The columns are typed with the grid chosen, and LeaveField lets the value take effect before
    // the layout under test is clicked.
    Click(dialog.ExportGridRadio);
    // A value of 0 stands for automatic, as the "automatisch" label in those cases shows.
    Type(dialog.ExportColumnsField.Gadget, std::to_string(c.Columns));
    tk.LeaveField();
    Pump();
    Click(dialog.*c.Layout);
    EXPECT_EQ(tk.GetText(dialog.ExportSizeLabel), c.Size);
    EXPECT_EQ(tk.GetText(dialog.ExportColumnsAutoLabel), c.Auto);
    EXPECT_EQ(!tk.GetText(dialog.ExportSizeWarningLabel).empty(), c.Warns);
    // Cancel closes the dialog, so the next case starts again from the menus.
    Click(dialog.ExportCancelButton);
  }
  // Each normal-convention radio carries a tooltip, and the OpenGL and DirectX ones name a
  // matching engine.
  EXPECT_NE(tk.State(dialog.ExportOpenGlRadio).ToolTip.find("Unity"), std::string::npos);
  EXPECT_NE(tk.State(dialog.ExportDirectXRadio).ToolTip.find("Unreal"), std::string::npos);
  EXPECT_FALSE(tk.State(dialog.ExportClassicRadio).ToolTip.empty());
}

}  // namespace
}  // namespace vundral::ui
