// A toolkit window: a QMainWindow whose central widget is the client area
// in which gadgets are placed by pixel position.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QSize>

#include <functional>
#include <map>

class QAction;
class QProgressBar;

namespace vundral::gui {

// The status bar's text: in full when it fits, otherwise cut at the end with
// "…" (the whole text then shows as a tooltip). It never asks the window for
// more width, so a long text cannot push the progress bar aside or keep the
// window from shrinking.
class StatusLabel : public QLabel {
 public:
  explicit StatusLabel(QWidget* parent);
  void SetFullText(const QString& text);
  const QString& FullText() const { return full_; }
  // Shown in place of an empty text.
  void SetInfo(const QString& info);
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override { return minimumSizeHint(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Elide();
  QString full_;
  QString info_;
};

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
  // The smallest client area, with the menu and status bars as they are now.
  void SetMinimumClientSize(QSize client);

  // A status bar with a text on the left and a progress bar, hidden until
  // a fraction is set, on the right.
  void AddStatusBar(bool sizeGrip);
  StatusLabel* StatusText() const { return statusText_; }
  QProgressBar* Progress() const { return progress_; }
  // A button right of the progress bar, hidden until shown.
  QPushButton* AddStatusButton(const QString& text);
  // Makes status bar changes visible now, without taking user input, so that
  // it works from inside a long computation.
  void RepaintStatusBar();

  // Enter clicks the OK button (or the focused push button), Escape the
  // cancel button, as a mouse click would.
  QPointer<QPushButton> OkButton;
  QPointer<QPushButton> CancelButton;

  // Plain keys (no Ctrl or Alt) that choose a menu item when the window
  // itself gets them: a focused field or button that takes the key keeps it,
  // and the window's dialogs keep theirs (a QAction shortcut would reach
  // through a tool window to its owner's menu).
  std::map<int, QPointer<QAction>> KeyActions;  // by QKeyCombination::toCombined()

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
  StatusLabel* statusText_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QSize designClientSize_;
};

}  // namespace vundral::gui
