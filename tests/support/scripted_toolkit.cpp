/*
 * Implements the test toolkit: each gadget is a GadgetState in an ordered map, keyed by a handle
 * that only grows. Create calls fill a state and Add hands out the handle; setters change the
 * state through Mutable, and inspection reads it through State. User actions such as Type, Click
 * and ChooseMenu check that a user could reach the gadget, update its state and queue events
 * through PushEvent, and WaitEvent moves the front of the queue into current_. Jobs run on their
 * own threads behind a shared gate and post news into an inbox guarded by a mutex. WaitEvent,
 * WaitJob or the destructor joins those threads.
 */
#include "tests/support/scripted_toolkit.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "platform/event_merge.h"

namespace vundral::testing {

// Each requester records its request before it answers, so a test can still see what was asked
// when the script has run out and the call throws.
ScriptedToolkit::ScriptedToolkit() {
  RequestFile = [this](const gui::FileRequest& request) {
    fileRequests_.push_back(request);
    if (fileAnswers_.empty()) {
      throw std::logic_error("file requester \"" + request.Title + "\" opened with no answer scripted");
    }
    std::string answer = fileAnswers_.front();
    fileAnswers_.pop_front();
    return answer;
  };
  RequestColor = [this](const gui::Rgb& start) -> std::optional<gui::Rgb> {
    colorRequests_.push_back(start);
    // An empty colour script answers nullopt, which is the cancel the header promises; file
    // requesters and questions throw instead.
    if (colorAnswers_.empty()) return std::nullopt;
    std::optional<gui::Rgb> answer = colorAnswers_.front();
    colorAnswers_.pop_front();
    return answer;
  };
  ShowMessage = [this](gui::Gadget parent, const std::string& title, const std::string& text) {
    messages_.push_back(ShownMessage{parent, title, text});
  };
  AskYesNo = [this](gui::Gadget parent, const std::string& title, const std::string& text) {
    questions_.push_back(ShownMessage{parent, title, text});
    if (questionAnswers_.empty()) throw std::logic_error("question \"" + text + "\" asked with no answer scripted");
    const bool answer = questionAnswers_.front();
    questionAnswers_.pop_front();
    return answer;
  };
}

// The parent lookup throws std::logic_error for an unknown, non-zero parent before next_ moves, so
// a failed Add uses up no handle. Handles start at 1 and only grow, which keeps map order equal to
// creation order.
gui::Gadget ScriptedToolkit::Add(GadgetState state) {
  if (state.Parent != gui::kNoGadget) State(state.Parent);  // the parent must exist
  const gui::Gadget id = next_++;
  gadgets_.emplace(id, std::move(state));
  return id;
}

gui::Gadget ScriptedToolkit::ParentOf(gui::Gadget gadget) const {
  // Jobs and unknown handles have no parent.
  const auto it = gadgets_.find(gadget);
  // Unlike State, this does not throw on an unknown handle.
  return it == gadgets_.end() ? gui::kNoGadget : it->second.Parent;
}

// Both lookups throw on unknown handles rather than using map::operator[], so a setter on a handle
// that was never created fails the test instead of making an empty state.
GadgetState& ScriptedToolkit::Mutable(gui::Gadget gadget) {
  auto it = gadgets_.find(gadget);
  if (it == gadgets_.end()) throw std::logic_error("no gadget " + std::to_string(gadget));
  return it->second;
}

const GadgetState& ScriptedToolkit::State(gui::Gadget gadget) const {
  auto it = gadgets_.find(gadget);
  if (it == gadgets_.end()) throw std::logic_error("no gadget " + std::to_string(gadget));
  return it->second;
}

// Click uses this both for the clicked button and for the siblings it clears.
bool ScriptedToolkit::IsRadio(const GadgetState& state) const {
  return state.Kind == GadgetKind::kButton && state.Style == gui::ButtonStyle::kRadio;
}

gui::Gadget ScriptedToolkit::CreateWindow(const std::string& title, int x, int y, int width,
                                          int height, gui::Gadget parent, int style) {
  GadgetState s;
  s.Kind = GadgetKind::kWindow;
  s.Text = title;
  s.Parent = parent;
  s.X = x;
  s.Y = y;
  s.Width = width;
  s.Height = height;
  s.Style = style;
  // Only the kHidden bit decides visibility: a style with kHidden set starts hidden, and any other
  // style starts shown.
  s.Shown = (style & gui::WindowStyle::kHidden) == 0;
  return Add(std::move(s));
}

namespace {
// Shared by most create calls. Shown and Enabled keep their defaults (true), so the callers that
// must start hidden (dock, progress bar, status button) set Shown afterwards.
GadgetState MakeGadget(GadgetKind kind, const std::string& text, int x, int y, int width,
                       int height, gui::Gadget parent, int style) {
  GadgetState s;
  s.Kind = kind;
  s.Text = text;
  s.Parent = parent;
  s.X = x;
  s.Y = y;
  s.Width = width;
  s.Height = height;
  s.Style = style;
  return s;
}
}  // namespace

gui::Gadget ScriptedToolkit::CreateLabel(const std::string& text, int x, int y, int width,
                                         int height, gui::Gadget parent, int style) {
  return Add(MakeGadget(GadgetKind::kLabel, text, x, y, width, height, parent, style));
}

gui::Gadget ScriptedToolkit::CreateTextField(const std::string& text, int x, int y, int width,
                                             int height, gui::Gadget parent, int style) {
  return Add(MakeGadget(GadgetKind::kTextField, text, x, y, width, height, parent, style));
}

gui::Gadget ScriptedToolkit::CreateButton(const std::string& text, int x, int y, int width,
                                          int height, gui::Gadget parent, int style) {
  return Add(MakeGadget(GadgetKind::kButton, text, x, y, width, height, parent, style));
}

gui::Gadget ScriptedToolkit::CreatePanel(const std::string& text, int x, int y, int width,
                                         int height, gui::Gadget parent, int style) {
  return Add(MakeGadget(GadgetKind::kPanel, text, x, y, width, height, parent, style));
}

gui::Gadget ScriptedToolkit::CreateCanvas(int x, int y, int width, int height,
                                          gui::Gadget parent, int style) {
  return Add(MakeGadget(GadgetKind::kCanvas, "", x, y, width, height, parent, style));
}

gui::Gadget ScriptedToolkit::CreateMenuItem(const std::string& text, int tag, gui::Gadget parent) {
  // Menu items have no geometry; MenuItemWithTag and ChooseMenu find them by the tag.
  GadgetState s = MakeGadget(GadgetKind::kMenuItem, text, 0, 0, 0, 0, parent, 0);
  s.Tag = tag;
  return Add(std::move(s));
}

void ScriptedToolkit::UpdateWindowMenu(gui::Gadget window) { ++Mutable(window).MenuUpdates; }

// A timer has no parent and only stores its rate. Events come from Tick alone, never from the
// rate.
gui::Gadget ScriptedToolkit::CreateTimer(int ticksPerSecond) {
  GadgetState s;
  s.Kind = GadgetKind::kTimer;
  s.TicksPerSecond = ticksPerSecond;
  return Add(std::move(s));
}

gui::Gadget ScriptedToolkit::CreateDock(const std::string& title, int width, int height, gui::Gadget window) {
  GadgetState s = MakeGadget(GadgetKind::kDock, title, 0, 0, width, height, window, 0);
  // A dock starts hidden until Show.
  s.Shown = false;
  return Add(std::move(s));
}

namespace {
// The scripted fields read numbers with a decimal point.
std::optional<double> ParseNumber(const gui::NumberFieldSpec& shape, const std::string& text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars must consume the whole text: "12.5x" stops at the x and is refused. "1e999" is out
  // of range and fails, and "nan" parses but fails isfinite.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  // With Decimals 0, "2.5" is refused, while "3.0" gives 3.
  if (shape.Decimals == 0 && value != std::floor(value)) return std::nullopt;
  // Both bounds are inclusive: with Min 0 and Max 10, "10" is accepted.
  if (value < shape.Min || value > shape.Max) return std::nullopt;
  return value;
}
}  // namespace

gui::Gadget ScriptedToolkit::CreateNumberField(const gui::NumberFieldSpec& shape, int x, int y, int width,
                                               int height, gui::Gadget parent) {
  GadgetState s = MakeGadget(GadgetKind::kNumberField, "", x, y, width, height, parent, 0);
  s.Number = shape;
  return Add(std::move(s));
}

gui::Gadget ScriptedToolkit::CreateProgressBar(int x, int y, int width, int height, gui::Gadget parent) {
  GadgetState s = MakeGadget(GadgetKind::kProgressBar, "", x, y, width, height, parent, 0);
  s.Shown = false;
  return Add(std::move(s));
}

void ScriptedToolkit::SetShortcut(gui::Gadget menuItem, const std::string& keys) { Mutable(menuItem).Shortcut = keys; }

// The stored text is parsed again on every call, so the result follows whatever Type or
// SetNumberValue last wrote, and it is nullopt while that text is invalid.
std::optional<double> ScriptedToolkit::NumberValue(gui::Gadget field) {
  const GadgetState& s = State(field);
  return ParseNumber(s.Number, s.Text);
}

void ScriptedToolkit::SetNumberValue(gui::Gadget field, double value) {
  GadgetState& s = Mutable(field);
  char text[64];
  // Fixed notation with the field's own decimals: 3.14159 in a field with 2 decimals is stored as
  // "3.14".
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, s.Number.Decimals).ptr;
  s.Text.assign(text, end);
}

void ScriptedToolkit::SetClientSize(gui::Gadget window, int width, int height) {
  GadgetState& s = Mutable(window);
  s.Width = width;
  s.Height = height;
}

// Runs on a job's thread. It touches only inbox_ and newsPosted_, under inboxMutex_; queue_ is
// left to the test thread, and the notify comes after the lock is released.
void ScriptedToolkit::PostJobNews(gui::Gadget job) {
  {
    const std::lock_guard lock(inboxMutex_);
    inbox_.push_back(gui::Event{gui::EventId::kJobDone, job, gui::kJobNews});
    ++newsPosted_;
  }
  inboxChanged_.notify_all();
}

// Counts posts rather than inbox entries. With 3 posted and 1 awaited, the call returns at once
// and newsAwaited_ becomes 3. With 3 and 3, it waits for a fourth post or the limit.
bool ScriptedToolkit::AwaitWorker(int limitMs) {
  std::unique_lock lock(inboxMutex_);
  if (!inboxChanged_.wait_for(lock, std::chrono::milliseconds(limitMs),
                              [this] { return newsPosted_ > newsAwaited_; })) {
    return false;
  }
  // Jumping to newsPosted_ makes several news items that arrived together count as one wait.
  newsAwaited_ = newsPosted_;
  for (const gui::Event& event : inbox_) queue_.push_back(event);
  inbox_.clear();
  return true;
}

std::optional<std::string> ScriptedToolkit::ReadSetting(const std::string& key) {
  const auto it = settings_.find(key);
  if (it == settings_.end()) return std::nullopt;
  return it->second;
}

void ScriptedToolkit::WriteSetting(const std::string& key, const std::string& value) { settings_[key] = value; }

void ScriptedToolkit::Show(gui::Gadget gadget) { Mutable(gadget).Shown = true; }
void ScriptedToolkit::Hide(gui::Gadget gadget) { Mutable(gadget).Shown = false; }
void ScriptedToolkit::Enable(gui::Gadget gadget) { Mutable(gadget).Enabled = true; }
void ScriptedToolkit::Disable(gui::Gadget gadget) { Mutable(gadget).Enabled = false; }

std::string ScriptedToolkit::GetText(gui::Gadget gadget) { return State(gadget).Text; }

// Unlike Type, this queues no event; the log keeps repeated, unchanged texts too.
void ScriptedToolkit::SetText(gui::Gadget gadget, const std::string& text) {
  Mutable(gadget).Text = text;
  textLog_.emplace_back(gadget, text);
}

int ScriptedToolkit::ButtonState(gui::Gadget radio) { return State(radio).Checked; }

// Any non-zero value is stored as 1.
void ScriptedToolkit::SetButtonState(gui::Gadget radio, int checked) {
  Mutable(radio).Checked = checked != 0 ? 1 : 0;
}

void ScriptedToolkit::SetGadgetColor(gui::Gadget panel, int red, int green, int blue) {
  Mutable(panel).Color = gui::Rgb{red, green, blue};
}

void ScriptedToolkit::SetLayout(gui::Gadget gadget, bool left, bool top, bool right, bool bottom) {
  Mutable(gadget).Layout = EdgeLocks{left, top, right, bottom};
}

gui::Size ScriptedToolkit::ClientSize(gui::Gadget window) {
  const GadgetState& s = State(window);
  return {s.Width, s.Height};
}

void ScriptedToolkit::SetMinimumClientSize(gui::Gadget window, int width, int height) {
  Mutable(window).MinimumClientSize = gui::Size{width, height};
}

gui::Size ScriptedToolkit::GadgetSize(gui::Gadget gadget) {
  const GadgetState& s = State(gadget);
  return {s.Width, s.Height};
}

void ScriptedToolkit::SetStatusText(gui::Gadget window, const std::string& text) {
  Mutable(window).StatusHistory.push_back(text);
}

// On a progress bar the fraction also sets visibility: -1 hides it, and 0.0 or more shows it.
// Windows only keep the history.
void ScriptedToolkit::SetProgress(gui::Gadget window, double fraction) {
  GadgetState& s = Mutable(window);
  s.ProgressHistory.push_back(fraction);
  if (s.Kind == GadgetKind::kProgressBar) s.Shown = fraction >= 0.0;
}

// Every gadget counts redraws, but only a canvas queues a paint, and PushEvent may fold that paint
// into one already waiting.
void ScriptedToolkit::RequestRedraw(gui::Gadget gadget) {
  GadgetState& s = Mutable(gadget);
  ++s.RedrawCount;
  if (s.Kind == GadgetKind::kCanvas) PushEvent({gui::EventId::kPaint, gadget, 0});
}

void ScriptedToolkit::SetPanelPixmap(gui::Gadget panel, const TPixmap& pixmap) {
  Mutable(panel).PanelPixmap = pixmap;
}

// Draining the inbox first means news that jobs have already posted is handed out before WaitEvent
// blocks on a job.
void ScriptedToolkit::WaitEvent() {
  {
    const std::lock_guard lock(inboxMutex_);
    for (const gui::Event& event : inbox_) queue_.push_back(event);
    inbox_.clear();
  }
  if (queue_.empty() && !jobs_.empty()) {
    // The jobs end in the order their work returns, as on the real toolkit.
    auto ended = jobs_.end();
    {
      std::unique_lock lock(jobsMutex_);
      // Finished is set under jobsMutex_, so a job that ends between this check and the wait still
      // wakes it. When several jobs have finished, find_if picks the one started first.
      jobEnded_.wait(lock, [&] {
        ended = std::find_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.Finished->load(); });
        return ended != jobs_.end();
      });
    }
    // The job is moved out before the erase so that its thread can still be joined. The join
    // returns soon, since the work has already returned.
    Job job = std::move(*ended);
    jobs_.erase(ended);
    job.Thread.join();
    {
      // The job's news comes before its end, as the toolkit promises.
      const std::lock_guard lock(inboxMutex_);
      for (const gui::Event& event : inbox_) queue_.push_back(event);
      inbox_.clear();
    }
    // The end is appended directly, not through PushEvent, so it is never merged away.
    queue_.push_back({gui::EventId::kJobDone, job.Id, gui::kJobEnded});
  }
  // Reached only when nothing is queued and no job is pending.
  if (queue_.empty()) throw std::logic_error("WaitEvent with no scripted event left");
  current_ = queue_.front();
  queue_.pop_front();
}

// Later canvas calls do not name a canvas, so a test finds their target from the last kActivate
// entry in the log.
void ScriptedToolkit::ActivateCanvas(gui::Gadget canvas) {
  if (State(canvas).Kind != GadgetKind::kCanvas) throw std::logic_error("not a canvas");
  activeCanvas_ = canvas;
  CanvasOp op;
  op.Op = CanvasOp::Kind::kActivate;
  op.Canvas = canvas;
  canvasLog_.push_back(op);
}

void ScriptedToolkit::SetViewport(int x, int y, int width, int height) {
  CanvasOp op;
  op.Op = CanvasOp::Kind::kViewport;
  op.X = x;
  op.Y = y;
  op.Width = width;
  op.Height = height;
  canvasLog_.push_back(op);
}

void ScriptedToolkit::ClearCanvas() {
  CanvasOp op;
  op.Op = CanvasOp::Kind::kClear;
  canvasLog_.push_back(op);
}

void ScriptedToolkit::DrawText(const std::string& text, int x, int y) {
  CanvasOp op;
  op.Op = CanvasOp::Kind::kText;
  op.Text = text;
  op.X = x;
  op.Y = y;
  canvasLog_.push_back(op);
}

// The log keeps the image's address, so a test can compare it with the image it expects. Width and
// Height stay 0, which sets this apart from DrawFrameScaled.
void ScriptedToolkit::DrawFrame(const TImage& image, int x, int y, int frame) {
  CanvasOp op;
  op.Op = CanvasOp::Kind::kFrame;
  op.Image = &image;
  op.X = x;
  op.Y = y;
  op.Frame = frame;
  canvasLog_.push_back(op);
}

void ScriptedToolkit::Present() {
  CanvasOp op;
  op.Op = CanvasOp::Kind::kPresent;
  canvasLog_.push_back(op);
}

std::vector<gui::Gadget> ScriptedToolkit::Gadgets() const {
  std::vector<gui::Gadget> all;
  for (const auto& [id, state] : gadgets_) all.push_back(id);
  return all;
}

// With kNoGadget as the parent, this returns top-level windows, timers and jobs.
std::vector<gui::Gadget> ScriptedToolkit::Children(gui::Gadget parent) const {
  std::vector<gui::Gadget> children;
  for (const auto& [id, state] : gadgets_) {
    if (state.Parent == parent) children.push_back(id);
  }
  return children;
}

// Searches in handle order, so the earliest created match wins.
gui::Gadget ScriptedToolkit::Find(GadgetKind kind, const std::string& text,
                                  gui::Gadget parent) const {
  for (const auto& [id, state] : gadgets_) {
    if (state.Kind == kind && state.Text == text &&
        (parent == gui::kNoGadget || state.Parent == parent)) {
      return id;
    }
  }
  throw std::logic_error("no gadget with the text \"" + text + "\"");
}

// Tag 0 never matches, so asking for it always throws.
gui::Gadget ScriptedToolkit::MenuItemWithTag(int tag) const {
  for (const auto& [id, state] : gadgets_) {
    if (state.Kind == GadgetKind::kMenuItem && state.Tag == tag && tag != 0) return id;
  }
  throw std::logic_error("no menu item with the tag " + std::to_string(tag));
}

// Only Enabled is checked, on the item and its menu-item ancestors; the window above them and
// every Shown flag do not matter.
bool ScriptedToolkit::IsChoosable(gui::Gadget menuItem) const {
  for (gui::Gadget g = menuItem; g != gui::kNoGadget; g = State(g).Parent) {
    const GadgetState& s = State(g);
    if (s.Kind != GadgetKind::kMenuItem) break;  // reached the window that holds the bar
    if (!s.Enabled) return false;
  }
  return true;
}

// Walks up to the root, so an enabled button inside a hidden panel or window is unreachable.
bool ScriptedToolkit::IsReachable(gui::Gadget gadget) const {
  for (gui::Gadget g = gadget; g != gui::kNoGadget; g = State(g).Parent) {
    const GadgetState& s = State(g);
    if (!s.Enabled || !s.Shown) return false;
  }
  return true;
}

// Empty when no status text was ever set.
std::string ScriptedToolkit::StatusText(gui::Gadget window) const {
  const auto& history = State(window).StatusHistory;
  return history.empty() ? std::string() : history.back();
}

// Gadgets, the queue, scripted answers, settings, redraw counts and NoteHistory are all kept.
void ScriptedToolkit::ClearLogs() {
  textLog_.clear();
  canvasLog_.clear();
  messages_.clear();
  questions_.clear();
  fileRequests_.clear();
  colorRequests_.clear();
  for (auto& [id, state] : gadgets_) {
    state.StatusHistory.clear();
    state.ProgressHistory.clear();
  }
}

// When event_merge reports that the event folds into one already waiting, nothing is added.
void ScriptedToolkit::PushEvent(const gui::Event& event) {
  if (gui::MergesIntoWaiting(queue_, event)) return;
  queue_.push_back(event);
}

// Kind and reachability are checked before anything changes, so a refused Type leaves the state as
// it was. Typing into a field other than the focused one queues that field's lost focus ahead of
// this action; typing twice into the same field queues none.
void ScriptedToolkit::Type(gui::Gadget field, const std::string& text) {
  const GadgetKind kind = State(field).Kind;
  if (kind != GadgetKind::kTextField && kind != GadgetKind::kNumberField) throw std::logic_error("not a text field");
  if (!IsReachable(field)) throw std::logic_error("typing into a field the user cannot reach");
  if (focused_ != field) LeaveField();
  Mutable(field).Text = text;
  focused_ = field;
  // A number field, like a spin box, reports only text that is a valid number.
  if (kind == GadgetKind::kNumberField && !NumberValue(field)) return;
  PushEvent({gui::EventId::kAction, field, 0});
}

// Does nothing when no field holds the focus.
void ScriptedToolkit::LeaveField() {
  if (focused_ == gui::kNoGadget) return;
  PushEvent({gui::EventId::kLostFocus, focused_, 0});
  focused_ = gui::kNoGadget;
}

// LeaveField runs before the button acts, so the lost focus comes ahead of the action in the
// queue. With three radios under one panel, clicking the second sets it to 1 and the other two to
// 0; radios under other parents are left alone. Push buttons only queue their action.
void ScriptedToolkit::Click(gui::Gadget button) {
  GadgetState& s = Mutable(button);
  if (s.Kind != GadgetKind::kButton) throw std::logic_error("not a button");
  if (!IsReachable(button)) throw std::logic_error("clicking a button the user cannot reach: " + s.Text);
  LeaveField();
  if (IsRadio(s)) {
    for (auto& [id, other] : gadgets_) {
      if (IsRadio(other) && other.Parent == s.Parent) other.Checked = 0;
    }
    s.Checked = 1;
  } else if (s.Style == gui::ButtonStyle::kCheckBox) {
    s.Checked = s.Checked != 0 ? 0 : 1;
  }
  PushEvent({gui::EventId::kAction, button, 0});
}

// A checkable item toggles before its event is queued, so the handler reads the new state. The
// event carries the tag as its data.
void ScriptedToolkit::ChooseMenu(int tag) {
  const gui::Gadget item = MenuItemWithTag(tag);
  if (!IsChoosable(item)) {
    throw std::logic_error("choosing a menu item the user cannot reach: " + State(item).Text);
  }
  if (GadgetState& s = Mutable(item); s.Checkable) s.Checked = s.Checked != 0 ? 0 : 1;
  PushEvent({gui::EventId::kMenuAction, item, tag});
}

// Queues the request only; the window stays shown until the program hides it.
void ScriptedToolkit::CloseBox(gui::Gadget window) {
  const GadgetState& s = State(window);
  if (s.Kind != GadgetKind::kWindow || !s.Shown) throw std::logic_error("no shown window");
  PushEvent({gui::EventId::kWindowClose, window, 0});
}

void ScriptedToolkit::ReleaseMouse(gui::Gadget swatch) {
  const GadgetState& s = State(swatch);
  if (s.Kind != GadgetKind::kPanel || s.Style != gui::PanelStyle::kSwatch) {
    throw std::logic_error("only swatches report mouse releases");
  }
  if (!IsReachable(swatch)) throw std::logic_error("clicking a swatch the user cannot reach");
  PushEvent({gui::EventId::kMouseUp, swatch, 0});
}

void ScriptedToolkit::SetTimerRunning(gui::Gadget timer, bool running) {
  if (State(timer).Kind != GadgetKind::kTimer) throw std::logic_error("not a timer");
  Mutable(timer).Running = running;
}

void ScriptedToolkit::Tick(gui::Gadget timer) {
  if (State(timer).Kind != GadgetKind::kTimer) throw std::logic_error("not a timer");
  PushEvent({gui::EventId::kTimerTick, timer, 0});
}

// The size is clamped to the minimum before the deltas are taken. Take a 400x300 window with a
// 300x200 minimum, resized to 250x350: the width becomes 300, so dw is -100 and dh is +50. A child
// locked left and right shrinks by 100, and one locked only right moves 100 left. A child locked
// top and bottom grows by 50, and one locked only at the bottom moves down 50. Grandchildren and
// children without a layout stay put.
void ScriptedToolkit::ResizeWindow(gui::Gadget window, int width, int height) {
  GadgetState& w = Mutable(window);
  width = std::max(width, w.MinimumClientSize.Width);
  height = std::max(height, w.MinimumClientSize.Height);
  const int dw = width - w.Width;
  const int dh = height - w.Height;
  w.Width = width;
  w.Height = height;
  for (auto& [id, child] : gadgets_) {
    if (child.Parent != window || !child.Layout) continue;
    const EdgeLocks& lock = *child.Layout;
    if (lock.Left && lock.Right) child.Width += dw;
    else if (lock.Right) child.X += dw;
    if (lock.Top && lock.Bottom) child.Height += dh;
    else if (lock.Bottom) child.Y += dh;
  }
  PushEvent({gui::EventId::kWindowResize, window, 0});
}

void ScriptedToolkit::AdvanceClock(std::int32_t millisecs) {
  // The addition is unsigned, so the clock wraps modulo 2^32 instead of overflowing a signed int:
  // from 2147483647, advancing by 1 gives -2147483648.
  clock_ = std::int32_t(std::uint32_t(clock_) + std::uint32_t(millisecs));
}

}  // namespace vundral::testing

namespace vundral::testing {

// Logged as kFrame like DrawFrame, but with the drawn size filled in.
void ScriptedToolkit::DrawFrameScaled(const TImage& image, int x, int y, int width, int height, int frame) {
  CanvasOp op;
  op.Op = CanvasOp::Kind::kFrame;
  op.Image = &image;
  op.X = x;
  op.Y = y;
  op.Width = width;
  op.Height = height;
  op.Frame = frame;
  canvasLog_.push_back(op);
}

void ScriptedToolkit::SetMenuShortcut(gui::Gadget item, const std::string& keys) {
  GadgetState& s = Mutable(item);
  // Unlike SetShortcut, this accepts only menu items.
  if (s.Kind != GadgetKind::kMenuItem) throw std::logic_error("a shortcut needs a menu item");
  s.Shortcut = keys;
}

void ScriptedToolkit::SetMenuCheckable(gui::Gadget item) {
  GadgetState& s = Mutable(item);
  if (s.Kind != GadgetKind::kMenuItem) throw std::logic_error("only menu items are made checkable");
  s.Checkable = true;
}

void ScriptedToolkit::SetToolTip(gui::Gadget gadget, const std::string& text) { Mutable(gadget).ToolTip = text; }

// A push button with no geometry under the window, hidden until Show.
gui::Gadget ScriptedToolkit::CreateStatusButton(gui::Gadget window, const std::string& text) {
  if (State(window).Kind != GadgetKind::kWindow) throw std::logic_error("a status button needs a window");
  GadgetState s = MakeGadget(GadgetKind::kButton, text, 0, 0, 0, 0, window, gui::ButtonStyle::kPush);
  s.Shown = false;
  return Add(std::move(s));
}

void ScriptedToolkit::SetStatusInfo(gui::Gadget window, const std::string& text) {
  Mutable(window).StatusInfo = text;
}

// The duration is ignored; only the text is recorded.
void ScriptedToolkit::ShowStatusNote(gui::Gadget window, const std::string& text, int /*milliseconds*/) {
  Mutable(window).NoteHistory.push_back(text);
}

// The job's handle is a timer-kind gadget, so State and ParentOf accept it. The thread captures
// the current gate by shared_ptr, so a later HoldJobs or RunNewJobs that replaces gate_ does not
// change this job. The default gate is open, so the work starts at once. Finished is stored under
// jobsMutex_ before the notify, which keeps WaitEvent from missing the end.
gui::Gadget ScriptedToolkit::StartJob(std::function<void(const gui::JobNews& news)> work) {
  GadgetState s;
  s.Kind = GadgetKind::kTimer;  // a handle without a picture, like a timer
  const gui::Gadget id = Add(std::move(s));
  auto finished = std::make_shared<std::atomic<bool>>(false);
  jobs_.push_back(Job{id, std::thread([this, id, work = std::move(work), finished, gate = gate_] {
                        {
                          std::unique_lock lock(gate->Mutex);
                          gate->Opened.wait(lock, [&] { return gate->Open; });
                        }
                        work([this, id] { PostJobNews(id); });
                        {
                          const std::lock_guard lock(jobsMutex_);
                          finished->store(true);
                        }
                        jobEnded_.notify_all();
                      }),
                      finished});
  return id;
}

// Joins and forgets the job without queueing its end event; an unknown handle does nothing. A held
// job blocks this until ReleaseJobs.
void ScriptedToolkit::WaitJob(gui::Gadget job) {
  for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
    if (it->Id != job) continue;
    it->Thread.join();
    jobs_.erase(it);
    return;
  }
}

// Returns early while the current gate is already closed, so repeated calls share one gate and
// record it once.
void ScriptedToolkit::HoldJobs() {
  {
    const std::lock_guard lock(gate_->Mutex);
    if (!gate_->Open) return;
  }
  // A gate of their own: a job started before runs on.
  gate_ = std::make_shared<Gate>();
  gate_->Open = false;
  heldGates_.push_back(gate_);
}

// Held gates stay in heldGates_ until ReleaseJobs opens them.
void ScriptedToolkit::RunNewJobs() { gate_ = std::make_shared<Gate>(); }

// Each gate is opened under its own mutex and notified after that mutex is released.
void ScriptedToolkit::ReleaseJobs() {
  for (const std::shared_ptr<Gate>& gate : heldGates_) {
    {
      const std::lock_guard lock(gate->Mutex);
      gate->Open = true;
    }
    gate->Opened.notify_all();
  }
  heldGates_.clear();
}

ScriptedToolkit::~ScriptedToolkit() {
  ReleaseJobs();  // a held job would keep the end waiting
  // Joins every job still listed, so destruction waits until each job's work has returned.
  for (Job& job : jobs_) job.Thread.join();
}

// The notch count is passed as the event's data and may be negative.
void ScriptedToolkit::CtrlWheel(gui::Gadget canvas, int notches) {
  if (State(canvas).Kind != GadgetKind::kCanvas) throw std::logic_error("not a canvas");
  PushEvent({gui::EventId::kMouseWheel, canvas, notches});
}

// A press queues kMouseDown; anything else queues kMouseDrag. Both carry the coordinates.
void ScriptedToolkit::Mouse(gui::Gadget canvas, int x, int y, bool pressed) {
  if (State(canvas).Kind != GadgetKind::kCanvas) throw std::logic_error("not a canvas");
  PushEvent({pressed ? gui::EventId::kMouseDown : gui::EventId::kMouseDrag, canvas, 0, x, y});
}

}  // namespace vundral::testing
