// The drawing surface of the preview. Drawing goes to a back buffer in
// widget pixels; Present makes it the picture the widget shows.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>
#include <utility>

#include "platform/qt/frame_cache.h"

namespace vundral::gui {

class CanvasWidget : public QWidget {
 public:
  // paintRequested is called whenever Qt asks the widget to paint itself,
  // except for the repaint that Present does.
  CanvasWidget(QWidget* parent, std::function<void()> paintRequested);

  // The back buffer takes the widget's current size (keeping what it had
  // drawn) and drawing is limited to the whole of it.
  void Activate();
  void SetViewport(const QRect& viewport);
  void Clear();
  void DrawText(const QString& text, int x, int y);
  // Opaque pixels of the frame replace the canvas pixels, transparent ones
  // leave them; nothing is blended.
  void DrawFrame(const ConvertedFrame& frame, int x, int y);
  // The frame scaled to width x height, nearest texel; the scaled copy is
  // kept while the same frame is drawn at the same size (every tile of a
  // paint, and the paints until the frame changes).
  void DrawFrameScaled(const ConvertedFrame& frame, int x, int y, int width, int height);
  void Present();

  // The view controls: Ctrl with the wheel (notches, + away from the user),
  // and the left button pressed or dragged, in widget pixels.
  std::function<void(int notches)> CtrlWheel;
  std::function<void(QPoint at, bool pressed)> LeftMouse;

  const QImage& BackBuffer() const { return back_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void FitBackBuffer();

  std::function<void()> paintRequested_;
  QImage back_;
  QImage front_;
  QRect viewport_;
  QRect clip_;  // viewport_ within the back buffer
  bool presenting_ = false;
  // The last scaled frame: its source's cache key and size.
  ConvertedFrame scaled_;
  qint64 scaledFrom_ = 0;
  QSize scaledSize_;
  int wheelAngle_ = 0;  // eighths of a degree not yet a whole notch
};

}  // namespace vundral::gui
