// A toolkit backend for tests: no windows, every gadget's state recorded, an
// event queue the test fills, a clock the test sets, and requesters the test
// scripts. It behaves like a real toolkit where the user interface relies on
// it: ticks, actions and paints of one source merge in the queue, choosing a
// radio clears the other radios of its parent, a redraw of the canvas queues
// a paint, and a click first takes the focus from the field being edited.
//
// A test that does what a user could not (clicking a disabled or hidden
// button, choosing a disabled menu item, waiting with an empty queue) gets a
// std::logic_error, so a wrong script fails loudly instead of passing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <map>
#include <memory>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui.h"
#include "core/pixmap.h"

namespace vundral::testing {

enum class GadgetKind {
  kWindow, kLabel, kTextField, kButton, kPanel, kCanvas, kMenuItem, kTimer, kDock, kNumberField, kProgressBar
};

struct EdgeLocks {
  bool Left = false;
  bool Top = false;
  bool Right = false;
  bool Bottom = false;
  bool operator==(const EdgeLocks&) const = default;
};

struct GadgetState {
  GadgetKind Kind = GadgetKind::kLabel;
  std::string Text;
  gui::Gadget Parent = gui::kNoGadget;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  int Style = 0;
  int Tag = 0;                          // menu items
  std::string Shortcut;                 // menu items
  bool Checkable = false;               // menu items
  std::string ToolTip;
  int TicksPerSecond = 0;               // timers
  bool Running = true;                  // timers: ticking (Tick still queues a tick)
  bool Enabled = true;
  bool Shown = true;                    // windows made with the hidden style start hidden
  int Checked = 0;                      // radio buttons and check boxes
  std::optional<gui::Rgb> Color;        // panels
  std::optional<EdgeLocks> Layout;
  std::optional<TPixmap> PanelPixmap;   // the copy a panel shows
  int RedrawCount = 0;
  int MenuUpdates = 0;                  // windows: UpdateWindowMenu calls
  gui::Size MinimumClientSize;          // windows: the user cannot resize below it
  std::vector<std::string> StatusHistory;  // windows: every status text set
  std::vector<double> ProgressHistory;     // windows and progress bars: every SetProgress fraction
  gui::NumberFieldSpec Number;             // number fields: what they take
  std::string StatusInfo;                  // windows
  std::vector<std::string> NoteHistory;    // windows: every ShowStatusNote text
};

struct CanvasOp {
  enum class Kind { kActivate, kViewport, kClear, kText, kFrame, kPresent };
  Kind Op = Kind::kClear;
  gui::Gadget Canvas = gui::kNoGadget;  // kActivate
  std::string Text;                     // kText
  int X = 0;
  int Y = 0;
  int Width = 0;                        // kViewport; kFrame: the drawn size
  int Height = 0;                       // kViewport; kFrame: the drawn size
  const TImage* Image = nullptr;        // kFrame
  int Frame = 0;                        // kFrame
};

struct ShownMessage {
  gui::Gadget Parent = gui::kNoGadget;
  std::string Title;
  std::string Text;
};

class ScriptedToolkit : public gui::Toolkit {
 public:
  // The requesters answer from the scripted queues below (a file requester
  // or question with nothing scripted is a test error); messages are recorded.
  ScriptedToolkit();

  // --- gui::Toolkit ---
  gui::Gadget CreateWindow(const std::string& title, int x, int y, int width, int height,
                           gui::Gadget parent, int style) override;
  gui::Gadget CreateLabel(const std::string& text, int x, int y, int width, int height,
                          gui::Gadget parent, int style) override;
  gui::Gadget CreateTextField(const std::string& text, int x, int y, int width, int height,
                              gui::Gadget parent, int style) override;
  gui::Gadget CreateButton(const std::string& text, int x, int y, int width, int height,
                           gui::Gadget parent, int style) override;
  gui::Gadget CreatePanel(const std::string& text, int x, int y, int width, int height,
                          gui::Gadget parent, int style) override;
  gui::Gadget CreateCanvas(int x, int y, int width, int height, gui::Gadget parent,
                           int style) override;
  gui::Gadget CreateMenuItem(const std::string& text, int tag, gui::Gadget parent) override;
  void UpdateWindowMenu(gui::Gadget window) override;
  gui::Gadget CreateTimer(int ticksPerSecond) override;
  gui::Gadget CreateDock(const std::string& title, int width, int height, gui::Gadget window) override;
  gui::Gadget CreateNumberField(const gui::NumberFieldSpec& shape, int x, int y, int width, int height,
                                gui::Gadget parent) override;
  gui::Gadget CreateProgressBar(int x, int y, int width, int height, gui::Gadget parent) override;
  void SetShortcut(gui::Gadget menuItem, const std::string& keys) override;
  std::optional<double> NumberValue(gui::Gadget field) override;
  void SetNumberValue(gui::Gadget field, double value) override;
  void SetClientSize(gui::Gadget window, int width, int height) override;
  std::optional<std::string> ReadSetting(const std::string& key) override;
  void WriteSetting(const std::string& key, const std::string& value) override;
  void Show(gui::Gadget gadget) override;
  void Hide(gui::Gadget gadget) override;
  bool IsShown(gui::Gadget gadget) override { return State(gadget).Shown; }
  gui::Gadget ParentOf(gui::Gadget gadget) const override;
  void Enable(gui::Gadget gadget) override;
  void Disable(gui::Gadget gadget) override;
  std::string GetText(gui::Gadget gadget) override;
  void SetText(gui::Gadget gadget, const std::string& text) override;
  int ButtonState(gui::Gadget radio) override;
  void SetButtonState(gui::Gadget radio, int checked) override;
  void SetGadgetColor(gui::Gadget panel, int red, int green, int blue) override;
  void SetLayout(gui::Gadget gadget, bool left, bool top, bool right, bool bottom) override;
  gui::Size ClientSize(gui::Gadget window) override;
  void SetMinimumClientSize(gui::Gadget window, int width, int height) override;
  gui::Size GadgetSize(gui::Gadget gadget) override;
  void SetStatusText(gui::Gadget window, const std::string& text) override;
  void SetProgress(gui::Gadget window, double fraction) override;
  void RequestRedraw(gui::Gadget gadget) override;
  void SetPanelPixmap(gui::Gadget panel, const TPixmap& pixmap) override;
  void WaitEvent() override;
  const gui::Event& CurrentEvent() const override { return current_; }
  std::int32_t Millisecs() override { return clock_; }
  void ActivateCanvas(gui::Gadget canvas) override;
  void SetViewport(int x, int y, int width, int height) override;
  void ClearCanvas() override;
  void DrawText(const std::string& text, int x, int y) override;
  void DrawFrame(const TImage& image, int x, int y, int frame) override;
  void Present() override;
  void DrawFrameScaled(const TImage& image, int x, int y, int width, int height, int frame) override;
  void SetMenuShortcut(gui::Gadget item, const std::string& keys) override;
  void SetMenuCheckable(gui::Gadget item) override;
  void SetToolTip(gui::Gadget gadget, const std::string& text) override;
  gui::Gadget CreateStatusButton(gui::Gadget window, const std::string& text) override;
  void SetStatusInfo(gui::Gadget window, const std::string& text) override;
  void ShowStatusNote(gui::Gadget window, const std::string& text, int milliseconds) override;
  // Jobs run on threads of their own. While one runs it counts as a pending
  // event; WaitEvent with nothing else queued waits until one has finished
  // and hands out the end of the oldest that has (the jobs end in the order
  // their work returns, as on the real toolkit), so a test that runs the
  // loop until nothing is pending sees every job through.
  // A job's news waits in an inbox (safe from any thread) that WaitEvent
  // and AwaitWorker move into the queue.
  gui::Gadget StartJob(std::function<void(const gui::JobNews& news)> work) override;
  void WaitJob(gui::Gadget job) override;
  // Jobs started from now on wait before their work until ReleaseJobs, so
  // that a test sees a job running for as long as it needs. Nothing may
  // wait for a held job alone (WaitEvent with only held jobs pending would).
  void HoldJobs();
  // Jobs started from now on run at once; those held stay held.
  void RunNewJobs();
  void ReleaseJobs();
  void SetTimerRunning(gui::Gadget timer, bool running) override;
  ~ScriptedToolkit() override;

  // --- inspection ---
  const GadgetState& State(gui::Gadget gadget) const;
  // All gadgets in creation order.
  std::vector<gui::Gadget> Gadgets() const;
  std::vector<gui::Gadget> Children(gui::Gadget parent) const;
  // The first gadget of the kind with that text under the parent (any parent
  // when kNoGadget); a test error when there is none.
  gui::Gadget Find(GadgetKind kind, const std::string& text,
                   gui::Gadget parent = gui::kNoGadget) const;
  gui::Gadget MenuItemWithTag(int tag) const;
  // Whether a user could choose the item now: it and its menu are enabled.
  bool IsChoosable(gui::Gadget menuItem) const;
  // The gadget and every window or panel above it are shown and enabled.
  bool IsReachable(gui::Gadget gadget) const;
  std::string StatusText(gui::Gadget window) const;
  // Every SetText call, in order.
  const std::vector<std::pair<gui::Gadget, std::string>>& TextLog() const { return textLog_; }
  void ClearTextLog() { textLog_.clear(); }
  const std::vector<CanvasOp>& CanvasLog() const { return canvasLog_; }
  void ClearCanvasLog() { canvasLog_.clear(); }
  const std::vector<ShownMessage>& Messages() const { return messages_; }
  // The yes/no questions asked, in order.
  const std::vector<ShownMessage>& Questions() const { return questions_; }
  // Forgets every log and history (text, canvas, status, progress, messages,
  // requests), for long runs that must not grow.
  void ClearLogs();
  const std::vector<gui::FileRequest>& FileRequests() const { return fileRequests_; }
  const std::vector<gui::Rgb>& ColorRequests() const { return colorRequests_; }

  // --- scripting ---
  void PushEvent(const gui::Event& event);
  // Waits up to limitMs for news of a job that no call has waited for yet
  // (news that WaitEvent has handed out meanwhile counts too) and queues
  // what is in the inbox; false when none came.
  bool AwaitWorker(int limitMs = 20000);
  // What is remembered across runs; a test may fill it before the program starts.
  std::map<std::string, std::string>& StoredSettings() { return settings_; }
  bool HasPendingEvents() const { return !queue_.empty() || !jobs_.empty(); }
  std::size_t PendingEvents() const { return queue_.size() + jobs_.size(); }
  std::size_t RunningJobs() const { return jobs_.size(); }
  // Whether the oldest job's work has returned (its done event not yet handed out).
  bool OldestJobFinished() const { return !jobs_.empty() && jobs_.front().Finished->load(); }
  // The canvas's Ctrl+wheel, and the left button pressed or dragged there.
  void CtrlWheel(gui::Gadget canvas, int notches);
  void Mouse(gui::Gadget canvas, int x, int y, bool pressed);
  // Types into a text field: sets its text, gives it the focus and queues
  // the field's action (its text changed).
  void Type(gui::Gadget field, const std::string& text);
  void SetFocus(gui::Gadget field) { focused_ = field; }
  // Moves the focus away from the field being edited: queues its lost focus.
  void LeaveField();
  // The focus moves to the button first (lost focus of the field being
  // edited), then the button acts; a radio is chosen, clearing the others;
  // a check box turns on or off.
  void Click(gui::Gadget button);
  void ChooseMenu(int tag);
  void CloseBox(gui::Gadget window);
  void ReleaseMouse(gui::Gadget swatch);
  void Tick(gui::Gadget timer);
  // The user resizes the window's client area, at least to its minimum
  // size; children with locked edges follow.
  void ResizeWindow(gui::Gadget window, int width, int height);
  void SetClock(std::int32_t millisecs) { clock_ = millisecs; }
  void AdvanceClock(std::int32_t millisecs);
  // Answers of the next requesters, in order. A colour requester with
  // nothing scripted cancels.
  void ScriptFileAnswer(const std::string& path) { fileAnswers_.push_back(path); }
  void ScriptColorAnswer(std::optional<gui::Rgb> answer) { colorAnswers_.push_back(answer); }
  // A question with nothing scripted is a test error.
  void ScriptQuestionAnswer(bool yes) { questionAnswers_.push_back(yes); }
  std::size_t UnusedFileAnswers() const { return fileAnswers_.size(); }

 private:
  // From a job's thread: its news into the inbox.
  void PostJobNews(gui::Gadget job);
  gui::Gadget Add(GadgetState state);
  GadgetState& Mutable(gui::Gadget gadget);
  bool IsRadio(const GadgetState& state) const;

  std::map<gui::Gadget, GadgetState> gadgets_;
  gui::Gadget next_ = 1;
  std::deque<gui::Event> queue_;
  gui::Event current_;
  gui::Gadget focused_ = gui::kNoGadget;
  gui::Gadget activeCanvas_ = gui::kNoGadget;
  std::int32_t clock_ = 0;
  std::vector<std::pair<gui::Gadget, std::string>> textLog_;
  std::vector<CanvasOp> canvasLog_;
  std::vector<ShownMessage> messages_;
  std::vector<ShownMessage> questions_;
  std::deque<bool> questionAnswers_;
  std::vector<gui::FileRequest> fileRequests_;
  std::vector<gui::Rgb> colorRequests_;
  std::deque<std::string> fileAnswers_;
  std::deque<std::optional<gui::Rgb>> colorAnswers_;
  std::map<std::string, std::string> settings_;
  std::mutex inboxMutex_;
  std::condition_variable inboxChanged_;
  std::deque<gui::Event> inbox_;
  std::uint64_t newsPosted_ = 0;
  std::uint64_t newsAwaited_ = 0;
  struct Job {
    gui::Gadget Id = gui::kNoGadget;
    std::thread Thread;
    std::shared_ptr<std::atomic<bool>> Finished;
  };
  std::deque<Job> jobs_;
  struct Gate {
    std::mutex Mutex;
    std::condition_variable Opened;
    bool Open = true;
  };
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
  // Every gate closed since the last ReleaseJobs.
  std::vector<std::shared_ptr<Gate>> heldGates_;
  // A job's thread tells here that its work has returned.
  std::mutex jobsMutex_;
  std::condition_variable jobEnded_;
};

}  // namespace vundral::testing
