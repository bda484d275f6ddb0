// Drawing on the canvas, read back from what the widget shows.
#include "platform/qt/canvas_widget.h"
#include "qt_fixture.h"

namespace vundral::gui {
namespace {

// Each test gets a 60 x 40 canvas that fills its window; Drain in SetUp takes the events caused by
// creating them, so a test drains only its own.
class CanvasTest : public QtToolkitTest {
 protected:
  void SetUp() override {
    window = gui.CreateWindow("Vundral v1.0", 0, 0, 60, 40, kNoGadget, 1 + 32);
    canvas = gui.CreateCanvas(0, 0, 60, 40, window, 0);
    Drain();
  }

  // Converting to ARGB32 lets each pixel compare directly with a qRgb value, whose alpha is 255.
  QImage Shown() { return gui.WidgetOf(canvas)->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

  // Fills every pixel of one frame with one ARGB word.
  static void Fill(TImage& image, int frame, Argb word) {
    TPixmap& pixmap = image.LockFrame(frame);
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) pixmap.WritePixel(x, y, word);
    image.UnlockFrame(frame);
  }

  // The viewport is set before clearing because clearing only reaches the viewport; the defaults
  // make the whole canvas black.
  void BeginPaint(int x = 0, int y = 0, int width = 60, int height = 40) {
    gui.ActivateCanvas(canvas);
    gui.SetViewport(x, y, width, height);
    gui.ClearCanvas();
  }

  Gadget window = kNoGadget, canvas = kNoGadget;
};

const QRgb kBlack = qRgb(0, 0, 0);

// Frame 0 lays white under x 0 to 2. The 127-alpha texel of frame 1 is skipped there and leaves
// white, and alpha 128 is drawn as its plain colour. At (10, 5) the same skipped texel leaves
// black, and x 13 lies past the three-pixel frame.
TEST_F(CanvasTest, FramesAreDrawnUnblendedWithoutTheirTransparentTexels) {
  TImage image(3, 1, 2);
  Fill(image, 0, MakeArgb(255, 255, 255, 255));
  TPixmap& pixmap = image.LockFrame(1);
  pixmap.WritePixel(0, 0, MakeArgb(127, 250, 10, 10));
  pixmap.WritePixel(1, 0, MakeArgb(128, 10, 200, 30));
  pixmap.WritePixel(2, 0, MakeArgb(255, 40, 50, 60));

  BeginPaint();
  gui.DrawFrame(image, 0, 0, 0);  // white underneath
  gui.DrawFrame(image, 0, 0, 1);
  gui.DrawFrame(image, 10, 5, 1);  // black underneath
  gui.Present();

  const QImage shown = Shown();
  EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 255, 255)) << "alpha 127 leaves what was there";
  EXPECT_EQ(shown.pixel(1, 0), qRgb(10, 200, 30)) << "alpha 128 is drawn opaque, untinted";
  EXPECT_EQ(shown.pixel(2, 0), qRgb(40, 50, 60));
  EXPECT_EQ(shown.pixel(10, 5), kBlack);
  EXPECT_EQ(shown.pixel(11, 5), qRgb(10, 200, 30));
  EXPECT_EQ(shown.pixel(13, 5), kBlack) << "nothing beyond the frame";
}

TEST_F(CanvasTest, TheViewportLimitsClearingAndDrawing) {
  TImage white(60, 40, 1);
  Fill(white, 0, MakeArgb(255, 255, 255, 255));
  BeginPaint();
  gui.DrawFrame(white, 0, 0, 0);
  // The viewport covers x 10 to 29 and y 10 to 19, so (29, 19) is cleared and (30, 20) and (9, 10)
  // keep their white.
  gui.SetViewport(10, 10, 20, 10);
  gui.ClearCanvas();
  gui.SetViewport(40, 0, 20, 40);
  gui.ClearCanvas();
  // The frame spans x -5 to 54 and y 30 to 69. Clipped to the viewport x 40 to 59, white shows
  // only for x 40 to 54 and y 30 to 39, so (55, 39) and (45, 29) stay black.
  gui.DrawFrame(white, -5, 30, 0);  // reaches into the viewport from the left and below
  gui.Present();

  const QImage shown = Shown();
  EXPECT_EQ(shown.pixel(10, 10), kBlack);
  EXPECT_EQ(shown.pixel(29, 19), kBlack);
  EXPECT_EQ(shown.pixel(30, 20), qRgb(255, 255, 255)) << "outside the cleared viewport";
  EXPECT_EQ(shown.pixel(9, 10), qRgb(255, 255, 255));
  EXPECT_EQ(shown.pixel(45, 29), kBlack);
  EXPECT_EQ(shown.pixel(45, 30), qRgb(255, 255, 255));
  EXPECT_EQ(shown.pixel(54, 39), qRgb(255, 255, 255));
  EXPECT_EQ(shown.pixel(55, 39), kBlack) << "beyond the frame's right edge";
}

TEST_F(CanvasTest, TextIsWhiteWithItsTopLeftAtThePosition) {
  BeginPaint();
  gui.DrawText("Noch keine Textur erzeugt", 2, 3);
  gui.Present();
  const QImage shown = Shown();
  int white = 0, top = shown.height(), left = shown.width();
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      // The threshold of 200 also counts bright edge pixels, so a few anti-aliased ones still
      // count as text.
      if (qRed(shown.pixel(x, y)) > 200 && qGreen(shown.pixel(x, y)) > 200 && qBlue(shown.pixel(x, y)) > 200) {
        ++white;
        top = std::min(top, y);
        left = std::min(left, x);
      }
    }
  }
  EXPECT_GT(white, 20);
  EXPECT_GE(top, 3);
  // A top no lower than 8 with y = 3 shows that y places the top of the glyphs; were y a baseline,
  // the text would start above it.
  EXPECT_LE(top, 8) << "the text hangs from y, it does not stand on it";
  EXPECT_GE(left, 2);
  EXPECT_LE(left, 5);
}

TEST_F(CanvasTest, ANewRevisionOfAFrameIsDrawnWithItsNewPixels) {
  TImage image(1, 1, 1);
  Fill(image, 0, MakeArgb(255, 1, 2, 3));
  BeginPaint();
  gui.DrawFrame(image, 0, 0, 0);
  gui.Present();
  EXPECT_EQ(Shown().pixel(0, 0), qRgb(1, 2, 3));

  // The same image object is refilled, so whatever the canvas kept from the first draw must not be
  // shown again.
  Fill(image, 0, MakeArgb(255, 90, 80, 70));
  BeginPaint();
  gui.DrawFrame(image, 0, 0, 0);
  gui.Present();
  EXPECT_EQ(Shown().pixel(0, 0), qRgb(90, 80, 70));
}

TEST_F(CanvasTest, ATinyFrameTilesTheWholeCanvas) {
  // As the preview draws a 1 x 1 texture: one more column and row than fit.
  TImage dot(1, 1, 1);
  Fill(dot, 0, MakeArgb(255, 7, 8, 9));
  BeginPaint();
  // Offsets run to 60 and 40 inclusive, so the last column and row fall just outside the canvas
  // and must be clipped.
  for (int row = 0; row <= 40; ++row)
    for (int col = 0; col <= 60; ++col) gui.DrawFrame(dot, col, row, 0);
  gui.Present();
  const QImage shown = Shown();
  for (const QPoint p : {QPoint(0, 0), QPoint(59, 0), QPoint(0, 39), QPoint(59, 39), QPoint(31, 17)}) {
    EXPECT_EQ(shown.pixel(p), qRgb(7, 8, 9)) << p.x() << "," << p.y();
  }
}

// The canvas shrinks between two frames drawn within one paint: the second
// frame is clipped to the new size, never drawn past the smaller buffer
// (AddressSanitizer would report such a write).
TEST_F(CanvasTest, AResizeBetweenTwoFramesClipsToTheNewSize) {
  TImage white(60, 40, 1), red(60, 40, 1);
  Fill(white, 0, MakeArgb(255, 255, 255, 255));
  Fill(red, 0, MakeArgb(255, 200, 0, 0));
  BeginPaint();
  gui.DrawFrame(white, 0, 0, 0);
  auto* widget = static_cast<CanvasWidget*>(gui.WidgetOf(canvas));
  // The widget shrinks while a paint is open, after the white frame was drawn into the old, larger
  // back buffer.
  widget->resize(30, 20);
  ASSERT_EQ(widget->size(), QSize(30, 20));
  gui.DrawFrame(red, 0, 0, 0);
  // The back buffer follows the new size, and the 60 x 40 red frame is clipped to 30 x 20.
  EXPECT_EQ(widget->BackBuffer().size(), QSize(30, 20));
  gui.Present();
  const QImage shown = Shown();
  ASSERT_EQ(shown.size(), QSize(30, 20));
  EXPECT_EQ(shown.pixel(0, 0), qRgb(200, 0, 0));
  EXPECT_EQ(shown.pixel(29, 19), qRgb(200, 0, 0));
}

TEST_F(CanvasTest, RedrawQueuesAPaintAndPresentingDoesNot) {
  gui.RequestRedraw(canvas);
  // One redraw request gives exactly one paint event for the canvas.
  EXPECT_EQ(Drain(), (std::vector<Event>{{EventId::kPaint, canvas}}));
  BeginPaint();
  gui.Present();
  EXPECT_TRUE(Drain().empty());
}

TEST_F(CanvasTest, TheCanvasKeepsShowingThePresentedPictureWhenQtRepaintsIt) {
  TImage image(1, 1, 1);
  Fill(image, 0, MakeArgb(255, 30, 60, 90));
  BeginPaint();
  gui.DrawFrame(image, 5, 5, 0);
  gui.Present();
  // Drawing that is not presented yet stays in the back buffer.
  BeginPaint();
  // A repaint by Qt shows the presented picture, not the cleared back buffer.
  gui.WidgetOf(canvas)->repaint();
  EXPECT_EQ(Shown().pixel(5, 5), qRgb(30, 60, 90));
  EXPECT_EQ(Drain(), (std::vector<Event>{{EventId::kPaint, canvas}})) << "Qt's own repaint asks the program";
}

}  // namespace
}  // namespace vundral::gui
