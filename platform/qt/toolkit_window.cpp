#include "platform/qt/toolkit_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QStatusBar>

namespace vundral::gui {

namespace {

// Clicks the button the way the mouse does: focus first, so that a text
// field reports losing the focus before the button reports its click.
bool Press(QAbstractButton* button) {
  if (button == nullptr || !button->isEnabled() || !button->isVisible()) return false;
  button->setFocus(Qt::ShortcutFocusReason);
  button->click();
  return true;
}

}  // namespace

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent) {}

void StatusLabel::SetFullText(const QString& text) {
  full_ = text;
  Elide();
}

void StatusLabel::SetInfo(const QString& info) {
  if (info_ == info) return;
  info_ = info;
  if (full_.isEmpty()) Elide();
}

QSize StatusLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void StatusLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Elide();
}

void StatusLabel::Elide() {
  const QString& whole = full_.isEmpty() ? info_ : full_;
  const QString shown = fontMetrics().elidedText(whole, Qt::ElideRight, contentsRect().width());
  setToolTip(shown == whole ? QString() : whole);
  if (text() != shown) setText(shown);
}

ToolkitWindow::ToolkitWindow(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), client_(new QWidget(this)) {
  setCentralWidget(client_);
}

QSize ToolkitWindow::ClientSize() const { return client_->size(); }

void ToolkitWindow::SettleLayout() {
  // Geometry changes of the bars arrive as posted layout requests; a hidden
  // window would only apply them when it is shown.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  // Activating lays out the menu bar too (setGeometry alone would not).
  if (QLayout* windowLayout = layout()) {
    windowLayout->invalidate();
    windowLayout->activate();
  }
}

void ToolkitWindow::FitClientSize(QSize client) {
  designClientSize_ = client;
  SettleLayout();
  const QSize target = size() + (client - client_->size());
  const bool fixed = minimumSize() == maximumSize();
  if (fixed) {
    setFixedSize(target);
  } else {
    resize(target);
  }
  SettleLayout();
}

void ToolkitWindow::SetMinimumClientSize(QSize client) {
  SettleLayout();
  setMinimumSize(size() - client_->size() + client);
}

void ToolkitWindow::AddStatusBar(bool sizeGrip) {
  QStatusBar* bar = statusBar();
  bar->setSizeGripEnabled(sizeGrip);
  statusText_ = new StatusLabel(bar);
  progress_ = new QProgressBar(bar);
  progress_->setRange(0, 100);
  progress_->setFormat(QStringLiteral("%p%"));
  progress_->setTextVisible(true);
  // Narrow enough to leave the wait messages their room beside it in the
  // window's first size, wide enough for "100%".
  progress_->setMaximumWidth(50);
  // The bar is taller than the text; keeping its room while it is hidden
  // keeps the client area from shrinking when a long step starts.
  QSizePolicy policy = progress_->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  progress_->setSizePolicy(policy);
  progress_->hide();
  bar->addWidget(statusText_, 1);
  bar->addPermanentWidget(progress_);
}

QPushButton* ToolkitWindow::AddStatusButton(const QString& text) {
  QStatusBar* bar = statusBar();
  auto* button = new QPushButton(text, bar);
  button->setAutoDefault(false);
  button->setFocusPolicy(Qt::NoFocus);  // the preview's keys stay with the window
  button->hide();
  bar->addPermanentWidget(button);
  return button;
}

void ToolkitWindow::RepaintStatusBar() {
  if (statusText_ == nullptr) return;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  statusBar()->repaint();
}

void ToolkitWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (CloseRequested) CloseRequested();
}

void ToolkitWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (Resized) Resized();
}

void ToolkitWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // As in the dialogs of the desktop: a focused push button takes Enter
      // itself, otherwise it goes to the default button.
      auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
      const bool ownButton = focused != nullptr && focused->window() == this;
      if (Press(ownButton ? focused : OkButton.data())) return;
      break;
    }
    case Qt::Key_Escape: {
      // As in the desktop's dialogs, Escape leaves the focus where it was:
      // a cancel button that kept it would also take the Enter of the
      // dialog's next opening.
      const QPointer<QWidget> focused = QApplication::focusWidget();
      if (Press(CancelButton.data())) {
        if (focused && focused->window() == this) focused->setFocus(Qt::OtherFocusReason);
        return;
      }
      break;
    }
    default: {
      const auto it = KeyActions.find(event->keyCombination().toCombined());
      if (it != KeyActions.end() && it->second && it->second->isEnabled()) {
        it->second->trigger();
        return;
      }
      break;
    }
  }
  QMainWindow::keyPressEvent(event);
}

}  // namespace vundral::gui
