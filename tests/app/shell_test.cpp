// The program's window, preview and menu bar as they come up, and the ways
// the program ends.
#include <QMenuBar>
#include <QStatusBar>

#include <cstring>

#include "app_fixture.h"
#include "engine/water_texture.h"

namespace vundral::app {
namespace {

using ShellTest = AppTest;

TEST_F(ShellTest, OpensTitledWithItsClientSizeAndOnlyWasserAndBeendenToChoose) {
  Settle();
  QMainWindow* window = MainWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Vundral v1.0"));
  EXPECT_EQ(window->centralWidget()->size(), QSize(300, 200)) << "the client area between the bars";
  EXPECT_EQ(Widget(program.PreviewCanvas)->geometry(), QRect(0, 0, 300, 200)) << "the canvas fills it";
  EXPECT_TRUE(window->menuBar()->isVisible());
  EXPECT_TRUE(window->statusBar()->isVisible());

  // Any field not named keeps its default value, so every other menu is expected to be in that
  // state.
  EXPECT_EQ(Menus(), (MenuStates{.File = true, .Texture = true, .Exit = true, .Water = true}));
  for (gui::Gadget dialog : {Water().WaterWindow, Blur().BlurWindow, Draw().DrawWindow}) {
    EXPECT_FALSE(Widget(dialog)->isVisible()) << Widget(dialog)->windowTitle().toStdString();
  }
}

TEST_F(ShellTest, WithoutATextureTheCanvasIsBlackWithTheMessageAtTheTopLeft) {
  // The first exposure draws it; an empty window is not repainted after that.
  ASSERT_TRUE(RunUntil([this] { return paints >= 1; }));
  const QImage canvas = Canvas();
  SaveArtifact(MainWindow()->grab().toImage(), "main_window_empty");

  // One line of white text in the default font, from the top-left corner.
  const QRect message(0, 0, 260, 30);
  // left and top start at the far edges, so the minimum over lit pixels finds where the message
  // begins.
  int white = 0, strayLit = 0, left = canvas.width(), top = canvas.height();
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      const QRgb p = canvas.pixel(x, y);
      // Any non-zero channel counts as lit; antialiased text edges give darker greys, hence the
      // equal-channel check rather than pure white.
      const bool lit = qRed(p) != 0 || qGreen(p) != 0 || qBlue(p) != 0;
      if (!lit) continue;
      if (!message.contains(x, y)) {
        ++strayLit;
        continue;
      }
      EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << "text pixels are grey levels of white";
      // Only bright core pixels count toward the 50 needed to show that text was really drawn.
      if (qRed(p) > 200) ++white;
      left = std::min(left, x);
      top = std::min(top, y);
    }
  }
  EXPECT_GT(white, 50) << "\"Noch keine Textur erzeugt\" is drawn";
  EXPECT_EQ(strayLit, 0) << "the rest of the canvas is black";
  // The message must start within 3 px of the left edge and 6 px of the top.
  EXPECT_LE(left, 3);
  EXPECT_LE(top, 6);
}

// The default texture, shaded as a heightmap, made the way the dialogs make it.
std::unique_ptr<TWaterTexture> HeightmapTexture() {
  RandomSource random;
  auto created = TWaterTexture::Create(WaterParameters{}, random, ExecutionContext{});
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only return from a function
  // returning void.
  EXPECT_TRUE(created.Ok());
  std::unique_ptr<TWaterTexture> texture = std::move(created).Value();
  EXPECT_TRUE(texture->RenderHeightmap(ExecutionContext{}));
  EXPECT_TRUE(texture->BlurGauss(4, ExecutionContext{}).Ok());
  EXPECT_TRUE(texture->DrawHeightmap(1.0, ExecutionContext{}).Ok());
  return texture;
}

TEST_F(ShellTest, AnAnimatedTextureIsTiledOverTheCanvasAndMovesOnToOtherFrames) {
  program.Doc.Drawn(HeightmapTexture(), DrawSettings{}, "");
  const TImage& image = *program.CurrentTexture->Image;
  // Every frame must differ from frame 0, otherwise ShownFrame could not tell whether the
  // animation moved on.
  ASSERT_EQ(image.Frames(), 8);
  for (int frame = 1; frame < image.Frames(); ++frame) {
    ASSERT_NE(std::memcmp(image.Frame(0).Data(), image.Frame(frame).Data(), image.Frame(0).ByteSize()), 0)
        << "frame " << frame << " looks like frame 0: the test could not tell them apart";
  }

  // 128 x 128 tiles over 300 x 200: three columns, two rows, the last ones
  // clipped; every canvas pixel shows the frame's pixel at its tile position.
  ASSERT_TRUE(RunUntil([this] { return paints >= 2; }));
  const QImage first = Canvas();
  ASSERT_EQ(first.size(), QSize(300, 200));
  // ShownFrame gives the index of the frame tiled over the canvas, or a negative value if none
  // matches.
  const int firstFrame = ShownFrame(first);
  ASSERT_GE(firstFrame, 0) << "the canvas does not show one frame tiled";
  SaveArtifact(MainWindow()->grab().toImage(), "main_window_tiled");

  // One frame per 100 ms: after a while another frame is shown, tiled alike.
  RunFor(150);
  int later = firstFrame;
  // Re-grab the canvas until a different frame is found; later keeps the last index seen.
  ASSERT_TRUE(RunUntil([&] {
    later = ShownFrame(Canvas());
    return later != firstFrame;
  }));
  EXPECT_GE(later, 0) << "the canvas does not show one frame tiled";
}

TEST_F(ShellTest, AnEnlargedWindowIsTiledAllOver) {
  program.Doc.Drawn(HeightmapTexture(), DrawSettings{}, "");
  ASSERT_TRUE(RunUntil([this] { return paints >= 1; }));
  // 300 x 200 grows to 500 x 350: 500 / 128 needs 4 columns and 350 / 128 needs 3 rows, the last
  // ones clipped.
  MainWindow()->resize(MainWindow()->size() + QSize(200, 150));
  QWidget* canvas = Widget(program.PreviewCanvas);
  ASSERT_TRUE(RunUntil([canvas] { return canvas->size() == QSize(500, 350); }))
      << "the canvas keeps filling the client area";
  const int paintsBefore = paints;
  // More than one further paint, so the grabbed canvas comes from a paint after the resize and not
  // from one already queued.
  ASSERT_TRUE(RunUntil([&] { return paints > paintsBefore + 1; }));
  EXPECT_GE(ShownFrame(Canvas()), 0) << "four columns and three rows of tiles";
}

// A named way to end the program; Name becomes the test's suffix, and Do receives the window and
// the exit menu item.
struct Ending {
  const char* Name;
  std::function<void(QMainWindow* window, QAction* exitItem)> Do;
};

class EndingTest : public AppTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(EndingTest, EndsTheProgramWithExitCode0) {
  Settle();
  // The exit item is looked up for both cases; the close-box case ignores it.
  GetParam().Do(MainWindow(), MenuAction("&Datei", "Be&enden"));
  // exitCode is only set once the program has ended.
  ASSERT_TRUE(RunUntil([this] { return exitCode.has_value(); })) << "the program goes on";
  EXPECT_EQ(*exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, EndingTest,
    ::testing::Values(Ending{"CloseBox", [](QMainWindow* window, QAction*) { window->close(); }},
                      Ending{"Beenden", [](QMainWindow*, QAction* exit) { exit->trigger(); }}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.Name); });

TEST_F(ShellTest, ADialogsCloseBoxNeitherEndsTheProgramNorClosesTheDialog) {
  Choose("&Textur", "&Wasser");
  QWidget* dialog = Widget(Water().WaterWindow);
  ASSERT_TRUE(dialog->isVisible());
  // Closing is refused by the dialog; 50 ms gives a queued quit time to show up before checking.
  dialog->close();
  RunFor(50);
  EXPECT_FALSE(exitCode.has_value());
  EXPECT_TRUE(dialog->isVisible()) << "it is left only through its buttons";
  EXPECT_TRUE(MainWindow()->isVisible());
}

}  // namespace
}  // namespace vundral::app
