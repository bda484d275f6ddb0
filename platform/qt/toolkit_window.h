// A toolkit window: a QMainWindow whose central widget is the client area
// in which gadgets are placed by pixel position.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QSize>

#include <functional>

class QLabel;
class QProgressBar;

namespace vundral::gui {

class ToolkitWindow : public QMainWindow {
 public:
  ToolkitWindow(QWidget* parent, Qt::WindowFlags flags);

  QWidget* Client() const { return client_; }
  QSize ClientSize() const;
  // Resizes the window so that its client area gets this size, with the menu
  // and status bars as they are now.
  void FitClientSize(QSize client);
  // The client size asked for at creation, kept while the menu bar fills up.
  QSize DesignClientSize() const { return designClientSize_; }

  // A status bar with a text on the left and a progress bar, hidden until
  // a fraction is set, on the right.
  void AddStatusBar(bool sizeGrip);
  QLabel* StatusText() const { return statusText_; }
  QProgressBar* Progress() const { return progress_; }
  // Makes status bar changes visible now, without taking user input, so that
  // it works from inside a long computation.
  void RepaintStatusBar();

  // Enter clicks the OK button (or the focused push button), Escape the
  // cancel button, as a mouse click would.
  QPointer<QPushButton> OkButton;
  QPointer<QPushButton> CancelButton;

  // The close box asks; the window stays open.
  std::function<void()> CloseRequested;
  std::function<void()> Resized;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void SettleLayout();

  QWidget* client_;
  QLabel* statusText_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QSize designClientSize_;
};

}  // namespace vundral::gui
