#include "platform/qt/canvas_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cstdint>
#include <cstring>
#include <utility>

namespace vundral::gui {

CanvasWidget::CanvasWidget(QWidget* parent, std::function<void()> paintRequested)
    : QWidget(parent), paintRequested_(std::move(paintRequested)) {
  // Every paint covers the whole widget, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CanvasWidget::FitBackBuffer() {
  const QSize wanted = size().expandedTo(QSize(1, 1));
  if (back_.size() == wanted) return;
  QImage resized(wanted, QImage::Format_ARGB32_Premultiplied);
  resized.fill(Qt::black);
  if (!back_.isNull()) {
    QPainter painter(&resized);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, back_);
  }
  back_ = std::move(resized);
  clip_ = viewport_.intersected(back_.rect());
}

void CanvasWidget::Activate() {
  FitBackBuffer();
  SetViewport(back_.rect());
}

void CanvasWidget::SetViewport(const QRect& viewport) {
  FitBackBuffer();
  viewport_ = viewport;
  clip_ = viewport_.intersected(back_.rect());
}

void CanvasWidget::Clear() {
  FitBackBuffer();
  if (clip_.isEmpty()) return;
  QPainter painter(&back_);
  painter.fillRect(clip_, Qt::black);
}

void CanvasWidget::DrawText(const QString& text, int x, int y) {
  FitBackBuffer();
  if (clip_.isEmpty()) return;
  QPainter painter(&back_);
  painter.setClipRect(clip_);
  painter.setFont(font());
  painter.setPen(Qt::white);
  painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
}

void CanvasWidget::DrawFrame(const ConvertedFrame& frame, int x, int y) {
  // Called thousands of times per paint for tiny frames: no painter, no
  // allocation, just the rows that fall inside the viewport. The back buffer
  // takes the widget's size first: the clip area follows it, and a clip
  // from before a shrink would reach past the buffer.
  if (back_.size() != size().expandedTo(QSize(1, 1))) FitBackBuffer();
  const QRect target = QRect(x, y, frame.Pixels.width(), frame.Pixels.height()).intersected(clip_);
  if (target.isEmpty()) return;
  const int width = target.width();
  for (int row = target.top(); row <= target.bottom(); ++row) {
    const auto* source = reinterpret_cast<const std::uint32_t*>(frame.Pixels.constScanLine(row - y)) +
                         (target.left() - x);
    auto* destination = reinterpret_cast<std::uint32_t*>(back_.scanLine(row)) + target.left();
    if (frame.Opaque) {
      std::memcpy(destination, source, std::size_t(width) * sizeof(std::uint32_t));
    } else {
      for (int i = 0; i < width; ++i) {
        if (source[i] != 0) destination[i] = source[i];
      }
    }
  }
}

void CanvasWidget::DrawFrameScaled(const ConvertedFrame& frame, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return;
  const QSize size(width, height);
  if (scaledFrom_ != frame.Pixels.cacheKey() || scaledSize_ != size || scaled_.Pixels.isNull()) {
    // Qt::FastTransformation picks the nearest texel, so alpha stays 0 or 255.
    scaled_.Pixels = frame.Pixels.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    scaled_.Opaque = frame.Opaque;
    scaledFrom_ = frame.Pixels.cacheKey();
    scaledSize_ = size;
  }
  DrawFrame(scaled_, x, y);
}

void CanvasWidget::wheelEvent(QWheelEvent* event) {
  if ((event->modifiers() & Qt::ControlModifier) == 0 || !CtrlWheel) {
    QWidget::wheelEvent(event);
    return;
  }
  event->accept();
  // A notch is 120 eighths of a degree; fine-grained wheels send parts of one.
  wheelAngle_ += event->angleDelta().y();
  const int notches = wheelAngle_ / 120;
  wheelAngle_ -= notches * 120;
  if (notches != 0) CtrlWheel(notches);
}

void CanvasWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && LeftMouse) {
    LeftMouse(event->position().toPoint(), true);
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) != 0 && LeftMouse) {
    LeftMouse(event->position().toPoint(), false);
    event->accept();
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void CanvasWidget::Present() {
  front_ = back_;
  presenting_ = true;
  repaint();
  presenting_ = false;
}

void CanvasWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (!front_.isNull()) painter.drawImage(0, 0, front_);
  if (!presenting_ && paintRequested_) paintRequested_();
}

}  // namespace vundral::gui
