/*
 * Covers the main shell: how the main window, timer, canvas and dialogs are built, what a paint
 * draws, how the preview follows the clock and the window size, what the close boxes do, and how
 * one lost focus rewrites every field. DrawnTexture builds a texture straight through the engine,
 * skipping the dialogs. FrameDraws keeps only the frame draws from the canvas log. Most tests
 * place a texture with program.Doc, push a paint event for the preview canvas, pump, and then read
 * the canvas log. Frame and FrameTime live in the shell and carry over from one paint to the next,
 * so the order of the steps in a test matters.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "app/cli/error_text.h"
#include "tests/ui/ui_fixture.h"
#include "ui/settings_export.h"

namespace vundral::ui {
namespace {

// A texture with an animation image, made straight through the engine.
std::unique_ptr<TWaterTexture> DrawnTexture(int width, int height, int frames) {
  // A fresh RandomSource per call, so each texture is made from the same random start.
  RandomSource random;
  // Width, height and frames come from the caller; every other wave value is 1, 1.0 or 0.
  auto created = TWaterTexture::Create({width, height, frames, 1, 1, 1, 1.0, 1.0, 0, 0}, random, ExecutionContext{});
  // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions that return
  // void.
  EXPECT_TRUE(created.Ok()) << EnglishText(created);
  std::unique_ptr<TWaterTexture> texture = std::move(created).Value();
  // The heightmap, blur and draw steps run in this order. The paint test shows that a texture
  // straight from Create only draws the message.
  EXPECT_TRUE(texture->RenderHeightmap(ExecutionContext{}));
  EXPECT_TRUE(texture->BlurNone().Ok());
  EXPECT_TRUE(texture->DrawHeightmap(1.0, ExecutionContext{}).Ok());
  return texture;
}

// Keeps the kFrame operations in the order they were logged, which is row by row across the
// canvas.
std::vector<CanvasOp> FrameDraws(const ScriptedToolkit& tk) {
  std::vector<CanvasOp> frames;
  for (const CanvasOp& op : tk.CanvasLog()) {
    if (op.Op == CanvasOp::Kind::kFrame) frames.push_back(op);
  }
  return frames;
}

using ShellTest = UiTest;

TEST_F(ShellTest, BuildsTheMainWindowWithTimerAndCanvasFillingIt) {
  const auto& window = tk.State(program.MainWindow);
  EXPECT_EQ(window.Kind, GadgetKind::kWindow);
  EXPECT_EQ(window.Text, "Vundral v1.0");
  EXPECT_EQ(window.Parent, gui::kNoGadget);
  EXPECT_EQ(window.Width, 300);
  EXPECT_EQ(window.Height, 200);
  EXPECT_EQ(window.Style, 559);
  EXPECT_TRUE(window.Shown);

  EXPECT_EQ(tk.State(shell.Timer).Kind, GadgetKind::kTimer);
  EXPECT_EQ(tk.State(shell.Timer).TicksPerSecond, 60);

  const auto& canvas = tk.State(program.PreviewCanvas);
  EXPECT_EQ(canvas.Kind, GadgetKind::kCanvas);
  EXPECT_EQ(canvas.Parent, program.MainWindow);
  EXPECT_EQ(std::make_tuple(canvas.X, canvas.Y, canvas.Width, canvas.Height, canvas.Style),
            std::make_tuple(0, 0, 300, 200, 0));
  // Locked on all four edges, the canvas follows resizes of the window;
  // LargerWindowTilesTheLargerCanvas relies on this.
  EXPECT_EQ(canvas.Layout, (testing::EdgeLocks{true, true, true, true}));

  // The dialogs are built hidden, after the menu and before the canvas.
  for (gui::Gadget dialog : {Water().WaterWindow, Blur().BlurWindow, Draw().DrawWindow}) {
    EXPECT_FALSE(Shown(dialog));
    EXPECT_EQ(tk.State(dialog).Parent, program.MainWindow);
    // Handles are compared as numbers, standing for the order in which the gadgets were built.
    EXPECT_GT(dialog, program.MenuItemDraw);
    EXPECT_LT(dialog, program.PreviewCanvas);
  }
  EXPECT_LT(Water().WaterWindow, Blur().BlurWindow);
  EXPECT_LT(Blur().BlurWindow, Draw().DrawWindow);
  EXPECT_EQ(shell.Frame, 0);
  EXPECT_EQ(shell.FrameTime, 0);
}

TEST_F(ShellTest, TickRepaintsTheCanvasWithTheMessageWhileThereIsNoImage) {
  // The first RunOnce handles only the tick. It asks for one redraw, draws nothing and queues one
  // paint. The second RunOnce runs that paint.
  tk.Tick(shell.Timer);
  shell.RunOnce();  // the tick
  EXPECT_EQ(tk.State(program.PreviewCanvas).RedrawCount, 1);
  EXPECT_TRUE(tk.CanvasLog().empty());
  ASSERT_EQ(tk.PendingEvents(), 1u);
  shell.RunOnce();  // the paint it queued

  const auto& log = tk.CanvasLog();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].Op, CanvasOp::Kind::kActivate);
  EXPECT_EQ(log[0].Canvas, program.PreviewCanvas);
  EXPECT_EQ(log[1].Op, CanvasOp::Kind::kViewport);
  EXPECT_EQ(std::make_tuple(log[1].X, log[1].Y, log[1].Width, log[1].Height),
            std::make_tuple(0, 0, 300, 200));
  EXPECT_EQ(log[2].Op, CanvasOp::Kind::kClear);
  EXPECT_EQ(log[3].Op, CanvasOp::Kind::kText);
  EXPECT_EQ(log[3].Text, "Noch keine Textur erzeugt");
  EXPECT_EQ(std::make_tuple(log[3].X, log[3].Y), std::make_tuple(0, 0));
  EXPECT_EQ(log[4].Op, CanvasOp::Kind::kPresent);

  // A texture without an animation image shows the message too.
  RandomSource random;
  auto created = TWaterTexture::Create({4, 4, 1, 1, 1, 1, 1.0, 1.0, 0, 0}, random, ExecutionContext{});
  ASSERT_TRUE(created.Ok());
  // WaterMade puts in a texture that has no animation image, so the paint still shows only the
  // message.
  program.Doc.WaterMade(std::move(created).Value(), RandomSource::kInitialState, random);
  tk.ClearCanvasLog();
  tk.PushEvent({gui::EventId::kPaint, program.PreviewCanvas, 0});
  Pump();
  ASSERT_EQ(tk.CanvasLog().size(), 5u);
  EXPECT_EQ(tk.CanvasLog()[3].Text, "Noch keine Textur erzeugt");
}

TEST_F(ShellTest, TilesOneMoreRowAndColumnThanFitWhole) {
  struct Case {
    int Width, Height, Cols, Rows;
  };
  // The column count is the whole tiles that fit plus one, and the same holds for rows. For
  // example, 128 × 128 on 300 × 200 gives 300/128 = 2, so 3 columns, and 200/128 = 1, so 2 rows. A
  // 512 tile gives 0 + 1 = 1.
  const Case cases[] = {
      {128, 128, 3, 2},
      {300, 200, 2, 2},
      {512, 512, 1, 1},
      {1, 1, 301, 201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
    program.Doc.Drawn(DrawnTexture(c.Width, c.Height, 1), DrawSettings{}, "");
    tk.ClearCanvasLog();
    tk.PushEvent({gui::EventId::kPaint, program.PreviewCanvas, 0});
    Pump();
    const std::vector<CanvasOp> draws = FrameDraws(tk);
    ASSERT_EQ(draws.size(), std::size_t(c.Cols * c.Rows));
    // Row by row, column by column, each at its tile's corner.
    for (std::size_t i = 0; i < draws.size(); ++i) {
      // Draw i sits at row i / Cols and column i % Cols. In the 128 case, i = 4 is row 1, column
      // 1, drawn at (128, 128).
      const int row = int(i) / c.Cols;
      const int col = int(i) % c.Cols;
      ASSERT_EQ(draws[i].X, col * c.Width);
      ASSERT_EQ(draws[i].Y, row * c.Height);
      ASSERT_EQ(draws[i].Image, program.CurrentTexture->Image.get());
    }
    EXPECT_EQ(tk.CanvasLog().back().Op, CanvasOp::Kind::kPresent);
  }
}

TEST_F(ShellTest, LargerWindowTilesTheLargerCanvas) {
  program.Doc.Drawn(DrawnTexture(128, 128, 1), DrawSettings{}, "");
  // With a 128 tile, 640/128 = 5 gives 6 columns and 300/128 = 2 gives 3 rows.
  tk.ResizeWindow(program.MainWindow, 640, 300);
  tk.PushEvent({gui::EventId::kPaint, program.PreviewCanvas, 0});
  Pump();
  EXPECT_EQ(tk.GadgetSize(program.PreviewCanvas), (gui::Size{640, 300}));
  const auto& viewport = tk.CanvasLog()[1];
  EXPECT_EQ(std::make_tuple(viewport.Width, viewport.Height), std::make_tuple(640, 300));
  EXPECT_EQ(FrameDraws(tk).size(), 6u * 3u);  // cols 5, rows 2
}

TEST_F(ShellTest, TheMainWindowShrinksNoFurtherThanItsSmallestSize) {
  EXPECT_EQ(tk.State(program.MainWindow).MinimumClientSize, (gui::Size{TMain::cMinWidth, TMain::cMinHeight}));
  EXPECT_GE(TMain::cMinWidth, 160);
  EXPECT_GE(TMain::cMinHeight, 100);
  // Asking for 60 × 40, below the minimum, must leave the canvas at the minimum size.
  tk.ResizeWindow(program.MainWindow, 60, 40);
  Pump();
  EXPECT_EQ(tk.GadgetSize(program.PreviewCanvas), (gui::Size{TMain::cMinWidth, TMain::cMinHeight}))
      << "the preview keeps the smallest client area";
}

TEST_F(ShellTest, AdvancesOneFrameOnlyAfterEachHundredMilliseconds) {
  program.Doc.Drawn(DrawnTexture(300, 200, 4), DrawSettings{}, "");
  struct Step {
    std::int32_t Clock;
    int Frame;  // the frame drawn on a paint at that clock
  };
  const Step steps[] = {
      {0, 0},    // not later than FrameTime 0: no advance
      {1, 1},    // FrameTime becomes 101
      {50, 1},  {101, 1},  // equal is not later
      {102, 2}, {203, 3}, {304, 0},  // wraps around the four frames
      {-5000, 0},  // a clock below FrameTime never advances (signed comparison)
  };
  // Each step sets the clock and paints once. Frame and FrameTime carry over between steps, so a
  // step's result depends on the steps before it.
  for (const Step& s : steps) {
    tk.SetClock(s.Clock);
    tk.ClearCanvasLog();
    tk.PushEvent({gui::EventId::kPaint, program.PreviewCanvas, 0});
    Pump();
    const auto draws = FrameDraws(tk);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.front().Frame, s.Frame) << "clock " << s.Clock;
    EXPECT_EQ(shell.Frame, s.Frame);
  }
}

TEST_F(ShellTest, FewerFramesInANewTextureAreNeverDrawnOutOfRange) {
  program.Doc.Drawn(DrawnTexture(300, 200, 8), DrawSettings{}, "");
  // The clock starts at 1 and rises by 101 per paint, so each paint is later than the FrameTime
  // the previous one set. Clock 1 gives frame 1, clock 102 gives frame 2, and so on up to clock
  // 607 with frame 7.
  for (std::int32_t clock = 1; shell.Frame != 7; clock += 101) {
    tk.SetClock(clock);
    tk.PushEvent({gui::EventId::kPaint, program.PreviewCanvas, 0});
    Pump();
  }
  // The next paint comes within 100 ms, so Frame does not move on.
  program.Doc.Drawn(DrawnTexture(300, 200, 3), DrawSettings{}, "");
  tk.ClearCanvasLog();
  tk.PushEvent({gui::EventId::kPaint, program.PreviewCanvas, 0});
  Pump();
  const auto draws = FrameDraws(tk);
  ASSERT_FALSE(draws.empty());
  // shell.Frame is still 7, yet every frame drawn from the three-frame texture must fall in 0..2.
  for (const CanvasOp& op : draws) {
    EXPECT_GE(op.Frame, 0);
    EXPECT_LT(op.Frame, 3);
  }
  // The next advance goes on from the index reached: (7 + 1) mod 3.
  tk.AdvanceClock(101);
  tk.ClearCanvasLog();
  tk.PushEvent({gui::EventId::kPaint, program.PreviewCanvas, 0});
  Pump();
  EXPECT_EQ(FrameDraws(tk).front().Frame, 2);
}

TEST_F(ShellTest, CloseBoxOfTheMainWindowEndsWithCodeZeroEvenWithADialogOpen) {
  Choose(TMenu::cSettingsWater);
  // The close box is queued, and the RunOnce that handles it throws ExitRequest. If RunOnce
  // returns normally, the test fails.
  tk.CloseBox(program.MainWindow);
  try {
    shell.RunOnce();
    FAIL() << "the program did not end";
  } catch (const gui::ExitRequest& exit) {
    EXPECT_EQ(exit.Code, 0);
  }
}

TEST_F(ShellTest, CloseBoxesOfTheDialogsChangeNothing) {
  Choose(TMenu::cSettingsWater);
  tk.CloseBox(Water().WaterWindow);
  EXPECT_NO_THROW(Pump());
  EXPECT_TRUE(Shown(Water().WaterWindow));
  // The File menu stays disabled while the water dialog is shown, close box or not.
  EXPECT_FALSE(Enabled(program.MenuFile));
  EXPECT_EQ(program.CurrentTexture, nullptr);

  FillWaterAndGoOn(8, 8, 1);
  tk.CloseBox(Blur().BlurWindow);
  EXPECT_NO_THROW(Pump());
  EXPECT_TRUE(Shown(Blur().BlurWindow));

  Click(Blur().BlurNextButton);
  tk.CloseBox(Draw().DrawWindow);
  EXPECT_NO_THROW(Pump());
  EXPECT_TRUE(Shown(Draw().DrawWindow));
  // Closing the draw dialog does not finish it, so the texture still has no animation image.
  EXPECT_EQ(program.CurrentTexture->Image, nullptr);
}

TEST_F(ShellTest, OneLostFocusNormalisesEveryFieldWaterFirstThenBlurThenDrawThenExport) {
  Choose(TMenu::cSettingsWater);
  tk.Type(Water().WaterWidthField.Gadget, "5000");
  // The log is cleared after typing, so it holds only the writes made by the lost focus.
  tk.ClearTextLog();
  tk.LeaveField();
  Pump();

  const std::vector<gui::Gadget> expected = {
      Water().WaterWidthField.Gadget,           Water().WaterHeightField.Gadget,
      Water().WaterFramesField.Gadget,          Water().WaterWavesField.Gadget,
      Water().WaterWaveSizeMinField.Gadget,     Water().WaterWaveSizeMaxField.Gadget,
      Water().WaterWaveSpeedMinField.Gadget,    Water().WaterWaveSpeedMaxField.Gadget,
      Water().WaterWaveDirectionMinField.Gadget, Water().WaterWaveDirectionMaxField.Gadget,
      Blur().BlurRadiusField.Gadget,
      Draw().DrawMaxHeightField.Gadget,         Draw().DrawNormalDeviationField.Gadget,
      Draw().DrawTextureDeviationField.Gadget,  Draw().DrawReferenceDeviationField.Gadget,
      Draw().DrawLightXField.Gadget,            Draw().DrawLightYField.Gadget,
      Draw().DrawLightIntensityField.Gadget,
      program.ExportDialog->ExportColumnsField.Gadget,
      program.ExportDialog->ExportRowsField.Gadget,
      program.ExportDialog->ExportGutterField.Gadget,
      program.ExportDialog->ExportLitXField.Gadget,
      program.ExportDialog->ExportLitYField.Gadget,
      program.ExportDialog->ExportTilesField.Gadget,
      program.ExportDialog->ExportFpsField.Gadget,
  };
  std::vector<gui::Gadget> written;
  for (const auto& [gadget, text] : tk.TextLog()) written.push_back(gadget);
  EXPECT_EQ(written, expected);
  // 5000 is above the width's range of 1 to 4096, so the value is clamped to 4096 and written back
  // as text.
  EXPECT_EQ(Water().WaterWidthField.Value, 4096);
  EXPECT_EQ(tk.GetText(Water().WaterWidthField.Gadget), "4096");
}

}  // namespace
}  // namespace vundral::ui
