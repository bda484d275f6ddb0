// The drawing surface of the preview. Drawing goes to a back buffer in
// widget pixels; Present makes it the picture the widget shows.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>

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
  void Present();

  const QImage& BackBuffer() const { return back_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void FitBackBuffer();

  std::function<void()> paintRequested_;
  QImage back_;
  QImage front_;
  QRect viewport_;
  QRect clip_;  // viewport_ within the back buffer
  bool presenting_ = false;
};

}  // namespace vundral::gui
