// The toolkit interface on Qt 6 Widgets.
//
// Gadgets are small integer handles into a table of Qt objects: a window is a
// QMainWindow whose central widget is the client area, a group panel places
// its children in an inner area below its title, menus live on the window's
// QMenuBar, and the timer is a QTimer. Qt's signals and window events become
// entries of our own event queue, and WaitEvent runs Qt's loop until one is
// there.
#pragma once

#include <QElapsedTimer>
#include <QPointer>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/gui.h"
#include "platform/qt/event_queue.h"
#include "platform/qt/frame_cache.h"

class QAction;
class QApplication;
class QMenu;
class QObject;
class QTimer;
class QWidget;

namespace vundral::gui {

class CanvasWidget;
class KeyboardHome;
class ToolkitWindow;

class QtToolkit : public Toolkit {
 public:
  // Creates the QApplication from the program's arguments unless one exists
  // already, in which case it is used and left alone. argc must outlive the
  // toolkit (Qt keeps a reference to it).
  QtToolkit(int& argc, char** argv);
  ~QtToolkit() override;
  QtToolkit(const QtToolkit&) = delete;
  QtToolkit& operator=(const QtToolkit&) = delete;

  // The language of the words the toolkit writes itself: the file
  // requester's filters, the colour requester's title, the number fields'
  // decimal sign. German until set; set before the first gadget (the
  // language is known only once the QApplication has taken Qt's options).
  // The default requesters read the value set last.
  void SetWords(Translation words);
  const Translation& Words() const { return words_; }

  Gadget CreateWindow(const std::string& title, int x, int y, int width, int height, Gadget parent,
                      int style) override;
  Gadget CreateLabel(const std::string& text, int x, int y, int width, int height, Gadget parent,
                     int style) override;
  Gadget CreateTextField(const std::string& text, int x, int y, int width, int height, Gadget parent,
                         int style) override;
  Gadget CreateButton(const std::string& text, int x, int y, int width, int height, Gadget parent,
                      int style) override;
  Gadget CreatePanel(const std::string& text, int x, int y, int width, int height, Gadget parent,
                     int style) override;
  Gadget CreateCanvas(int x, int y, int width, int height, Gadget parent, int style) override;
  Gadget CreateMenuItem(const std::string& text, int tag, Gadget parent) override;
  void UpdateWindowMenu(Gadget window) override;
  Gadget CreateTimer(int ticksPerSecond) override;
  Gadget CreateDock(const std::string& title, int width, int height, Gadget window) override;
  Gadget CreateNumberField(const NumberFieldSpec& shape, int x, int y, int width, int height,
                           Gadget parent) override;
  Gadget CreateProgressBar(int x, int y, int width, int height, Gadget parent) override;
  void SetShortcut(Gadget menuItem, const std::string& keys) override;

  void Show(Gadget gadget) override;
  void Hide(Gadget gadget) override;
  bool IsShown(Gadget gadget) override;
  Gadget ParentOf(Gadget gadget) const override;
  void Enable(Gadget gadget) override;
  void Disable(Gadget gadget) override;
  std::string GetText(Gadget gadget) override;
  void SetText(Gadget gadget, const std::string& text) override;
  int ButtonState(Gadget radio) override;
  void SetButtonState(Gadget radio, int checked) override;
  void SetGadgetColor(Gadget panel, int red, int green, int blue) override;
  void SetLayout(Gadget gadget, bool left, bool top, bool right, bool bottom) override;
  Size ClientSize(Gadget window) override;
  void SetMinimumClientSize(Gadget window, int width, int height) override;
  Size GadgetSize(Gadget gadget) override;
  void SetStatusText(Gadget window, const std::string& text) override;
  void SetProgress(Gadget window, double fraction) override;
  std::optional<double> NumberValue(Gadget field) override;
  void SetNumberValue(Gadget field, double value) override;
  void SetClientSize(Gadget window, int width, int height) override;
  std::optional<std::string> ReadSetting(const std::string& key) override;
  void WriteSetting(const std::string& key, const std::string& value) override;
  void RequestRedraw(Gadget gadget) override;
  void SetPanelPixmap(Gadget panel, const TPixmap& pixmap) override;

  void WaitEvent() override;
  const Event& CurrentEvent() const override { return current_; }

  std::int32_t Millisecs() override;

  void ActivateCanvas(Gadget canvas) override;
  void SetViewport(int x, int y, int width, int height) override;
  void ClearCanvas() override;
  void DrawText(const std::string& text, int x, int y) override;
  void DrawFrame(const TImage& image, int x, int y, int frame) override;
  void Present() override;

  void DrawFrameScaled(const TImage& image, int x, int y, int width, int height, int frame) override;
  void SetMenuShortcut(Gadget item, const std::string& keys) override;
  void SetMenuCheckable(Gadget item) override;
  void SetToolTip(Gadget gadget, const std::string& text) override;
  Gadget CreateStatusButton(Gadget window, const std::string& text) override;
  void SetStatusInfo(Gadget window, const std::string& text) override;
  void ShowStatusNote(Gadget window, const std::string& text, int milliseconds) override;
  Gadget StartJob(std::function<void(const JobNews& news)> work) override;
  void WaitJob(Gadget job) override;
  void SetTimerRunning(Gadget timer, bool running) override;
  void SetKeyboardHome(Gadget window, Gadget canvas) override;

  // --- beyond the interface: for the program's start-up and for tests ---
  // Lets Qt deliver what is due without waiting, then takes the next queued
  // event if there is one. False when the queue is empty.
  bool PollEvent();
  // Queued events, and the done events of the jobs still running.
  std::size_t PendingEvents() const { return queue_.Size() + jobs_.size(); }
  // The widget that stands for the gadget: a window, a control, a group
  // panel (not its inner area), a canvas; nullptr for menus, items, timers.
  QWidget* WidgetOf(Gadget gadget) const;
  // Where the gadget's children go: a window's client area, a group panel's
  // inner area, else the widget itself.
  QWidget* ClientOf(Gadget gadget) const;
  QMenu* MenuOf(Gadget menu) const;
  QAction* ActionOf(Gadget menuOrItem) const;

 private:
  enum class Kind {
    kWindow, kLabel, kTextField, kButton, kPanel, kCanvas, kMenu, kMenuItem, kTimer, kDock, kNumber, kProgress, kJob
  };
  struct Record {
    Kind kind;
    int style = 0;
    QPointer<QWidget> widget;
    QPointer<QWidget> client;
    QPointer<QMenu> menu;
    QPointer<QAction> action;
    QPointer<QTimer> timer;
    Gadget parent = kNoGadget;  // what it was made in (ParentOf)
  };

  // parent: the gadget it is made in, for ParentOf.
  Gadget Add(Record record, Gadget parent = kNoGadget);
  // The handle the next Add gives out, for handlers connected before it.
  Gadget NextGadget() const { return lastGadget_ + 1; }
  const Record* Find(Gadget gadget) const;
  ToolkitWindow* WindowOf(Gadget gadget) const;
  void Place(QWidget* widget, int x, int y, int width, int height);
  void Post(EventId id, Gadget source, int data = 0);
  void SetShown(Gadget gadget, bool shown);
  void SetDockShown(const Record& record, bool shown);
  void SetEnabled(Gadget gadget, bool enabled);
  QWidget* ActiveWindowWidget() const;

  std::unique_ptr<QApplication> ownedApplication_;
  Translation words_;
  // Parent of the objects that have no widget to belong to (timers).
  std::unique_ptr<QObject> owner_;
  EventQueue queue_;
  Event current_;
  FrameCache frameCache_;
  QElapsedTimer clock_;
  std::unordered_map<Gadget, Record> gadgets_;
  Gadget lastGadget_ = kNoGadget;
  QPointer<CanvasWidget> activeCanvas_;
  // Where the keys of a window with a dock go; made by the first home set.
  KeyboardHome* keyboardHome_ = nullptr;
  // Running jobs; a job's thread is joined when its done event is posted.
  std::map<Gadget, std::thread> jobs_;
};

}  // namespace vundral::gui
