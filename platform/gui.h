// The windowing layer under the user interface: windows, gadgets, menus,
// modal requesters, one event queue, a periodic timer, and the canvas the
// preview draws on. The ui/ code is written against this interface only, so it
// runs the same on the Qt backend (platform/qt) and on the scripted backend
// the tests use (tests/support).
//
// Everything is called on the GUI thread, except the news function that
// StartJob hands a job's work.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/pixmap.h"
#include "messages/translation.h"

namespace vundral::gui {

// A window, gadget, menu, menu item, canvas or timer. 0 is "none".
using Gadget = int;
constexpr Gadget kNoGadget = 0;

namespace WindowStyle {
constexpr int kTitleBar = 1;    // title bar with close box
constexpr int kResizable = 2;
constexpr int kMenuBar = 4;
constexpr int kStatusBar = 8;
constexpr int kClientSize = 32;  // width and height are those of the client area
constexpr int kHidden = 64;
constexpr int kCentered = 512;   // centred once, at creation, on the parent or the screen
}  // namespace WindowStyle

namespace ButtonStyle {
constexpr int kPush = 0;
constexpr int kCheckBox = 2;  // a click turns it on or off; ButtonState reads it
constexpr int kRadio = 3;   // choosing one clears the other radios of its parent
constexpr int kOk = 4;      // the window's default button (Enter)
constexpr int kCancel = 5;  // the window's cancel button (Escape)
constexpr int kPlain = 8;
}  // namespace ButtonStyle

namespace PanelStyle {
constexpr int kSunken = 1;
constexpr int kSwatch = 3;  // sunken, reports mouse releases
constexpr int kGroup = 8;   // framed box titled with the text
}  // namespace PanelStyle

enum class EventId {
  kNone,
  kTimerTick,    // source: the timer
  kAction,       // source: clicked button, or text field whose text changed
  kPaint,        // source: canvas
  kLostFocus,    // source: text field that lost the keyboard focus
  kWindowClose,  // source: window whose close box was used; it stays open
  kMenuAction,   // source: menu item; data: its tag
  kMouseUp,      // source: swatch panel; any mouse button, or Space/Enter while it has the focus
  kWindowResize, // source: window
  // --- the preview's view controls and background work ---
  kMouseWheel,   // source: canvas; only with Ctrl held; data: +1 per notch away from the user, -1 towards
  kMouseDown,    // source: canvas; left button; X, Y: canvas pixels
  kMouseDrag,    // source: canvas; moved with the left button held; X, Y: canvas pixels
  kJobDone,      // source: the job StartJob returned; data: kJobEnded once its work has
                 // returned, kJobNews for each call of the news function its work was given
};

// The data of a kJobDone event: the one event through which a job reaches
// the GUI thread, once it has news and once it has ended.
constexpr int kJobEnded = 0;
constexpr int kJobNews = 1;
// Given to a job's work; callable from the job's thread.
using JobNews = std::function<void()>;

struct Event {
  EventId Id = EventId::kNone;
  Gadget Source = kNoGadget;
  int Data = 0;
  int X = 0;  // mouse events of a canvas
  int Y = 0;
};

struct Size {
  int Width = 0;
  int Height = 0;
  bool operator==(const Size&) const = default;
};

struct Rgb {
  int Red = 0;
  int Green = 0;
  int Blue = 0;
  bool operator==(const Rgb&) const = default;
};

struct FileRequest {
  std::string Title;
  std::string Extensions;  // comma-separated, e.g. "bmp,png,jpg"
  bool Save = false;
  std::string StartPath;
};

// A number field (a spin box): the text follows the interface language's
// number format, the arrows and the cursor keys step it, and the tooltip says
// what the field takes. Text that is not a number within the range stays as
// typed and is shown as invalid; the field then has no value.
struct NumberFieldSpec {
  double Min = 0.0;
  double Max = 0.0;
  int Decimals = 0;  // 0: whole numbers
  double Step = 1.0;
  std::string ToolTip;
};

// Asks for a file. Returns the full path, "" when cancelled. When saving it
// appends the first extension when none was typed, and it does not ask about
// overwriting: the caller knows which files it will write and asks about those.
using FileRequester = std::function<std::string(const FileRequest&)>;
// Asks for a colour, starting from the given one; nullopt when cancelled.
using ColorRequester = std::function<std::optional<Rgb>(const Rgb& start)>;
// Shows a modal message (German error texts) over the given window.
using MessageBox = std::function<void(Gadget parent, const std::string& title, const std::string& text)>;
// Asks a modal question with the answers yes and no (no is the default) over
// the given window; true for yes.
using Question = std::function<bool(Gadget parent, const std::string& title, const std::string& text)>;

// Thrown by Exit: the program ends by unwinding to main, which returns the code.
struct ExitRequest {
  int Code = 0;
};

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // --- creation ---
  virtual Gadget CreateWindow(const std::string& title, int x, int y, int width, int height,
                              Gadget parent, int style) = 0;
  virtual Gadget CreateLabel(const std::string& text, int x, int y, int width, int height,
                             Gadget parent, int style) = 0;
  virtual Gadget CreateTextField(const std::string& text, int x, int y, int width, int height,
                                 Gadget parent, int style) = 0;
  virtual Gadget CreateButton(const std::string& text, int x, int y, int width, int height,
                              Gadget parent, int style) = 0;
  virtual Gadget CreatePanel(const std::string& text, int x, int y, int width, int height,
                             Gadget parent, int style) = 0;
  virtual Gadget CreateCanvas(int x, int y, int width, int height, Gadget parent, int style) = 0;
  // parent: a window (its menu bar) or a menu. Text "" is a separator; "&"
  // marks the mnemonic. Returns the menu or item.
  virtual Gadget CreateMenuItem(const std::string& text, int tag, Gadget parent) = 0;
  virtual void UpdateWindowMenu(Gadget window) = 0;
  // One tick event per period, into the event queue.
  virtual Gadget CreateTimer(int ticksPerSecond) = 0;
  // A panel docked at the right edge of the window, hidden until shown. Its
  // client area has the given size; when the window is lower, it scrolls.
  // Showing it widens the window by its width, hiding it narrows it again.
  virtual Gadget CreateDock(const std::string& title, int width, int height, Gadget window) = 0;
  // An action event whenever the user changes the field to a valid number.
  virtual Gadget CreateNumberField(const NumberFieldSpec& shape, int x, int y, int width, int height,
                                   Gadget parent) = 0;
  // A progress bar gadget; SetProgress sets it.
  virtual Gadget CreateProgressBar(int x, int y, int width, int height, Gadget parent) = 0;
  // Keys that choose the menu item from any of the program's windows, e.g.
  // "F9" or "Ctrl+Shift+Z;Ctrl+Y" (several separated by ';').
  virtual void SetShortcut(Gadget menuItem, const std::string& keys) = 0;

  // --- state ---
  virtual void Show(Gadget gadget) = 0;
  // A hidden dialog is gone from the screen at once: the window it belongs
  // to is drawn again before Hide returns, also before a long computation.
  virtual void Hide(Gadget gadget) = 0;
  // Whether the window, dock or gadget is shown (not whether it is in sight).
  virtual bool IsShown(Gadget gadget) = 0;
  // The window, dock, panel or menu the gadget was made in; kNoGadget for a
  // window of its own, a timer or a job. The user interface hands an event
  // to the owner of its source or of the nearest gadget around it.
  virtual Gadget ParentOf(Gadget gadget) const = 0;
  virtual void Enable(Gadget gadget) = 0;
  virtual void Disable(Gadget gadget) = 0;
  virtual std::string GetText(Gadget gadget) = 0;
  virtual void SetText(Gadget gadget, const std::string& text) = 0;
  // Radios, check boxes and menu items: 1 when checked, else 0. Setting the
  // state does not touch the other radios; it makes a menu item checkable.
  virtual int ButtonState(Gadget radio) = 0;
  virtual void SetButtonState(Gadget radio, int checked) = 0;
  virtual void SetGadgetColor(Gadget panel, int red, int green, int blue) = 0;
  // A locked edge keeps its distance to the parent's edge.
  virtual void SetLayout(Gadget gadget, bool left, bool top, bool right, bool bottom) = 0;
  virtual Size ClientSize(Gadget window) = 0;
  // The smallest client area the user can resize the window to.
  virtual void SetMinimumClientSize(Gadget window, int width, int height) = 0;
  virtual Size GadgetSize(Gadget gadget) = 0;
  // Visible at once, also before a long computation.
  virtual void SetStatusText(Gadget window, const std::string& text) = 0;
  // The status bar's progress bar (or a progress bar gadget): fraction 0..1
  // shows it, a negative value hides it. Visible at once; meant to be called
  // from inside long steps.
  virtual void SetProgress(Gadget window, double fraction) = 0;
  // A number field's value; nullopt while its text is not a valid number.
  virtual std::optional<double> NumberValue(Gadget field) = 0;
  // Shows the value (rounded to the field's decimals); no action event.
  virtual void SetNumberValue(Gadget field, double value) = 0;
  // Resizes the window so that its client area gets this size.
  virtual void SetClientSize(Gadget window, int width, int height) = 0;
  // Immediate repaint of the gadget and its children; a canvas then queues a
  // paint event; a window also redraws its menu bar.
  virtual void RequestRedraw(Gadget gadget) = 0;
  // Shows a copy of the pixmap, scaled to fit uniformly and centred.
  virtual void SetPanelPixmap(Gadget panel, const TPixmap& pixmap) = 0;

  // --- events ---
  // Blocks until an event is queued; it becomes the current event.
  virtual void WaitEvent() = 0;
  virtual const Event& CurrentEvent() const = 0;
  EventId EventKind() const { return CurrentEvent().Id; }
  Gadget EventSource() const { return CurrentEvent().Source; }
  int EventData() const { return CurrentEvent().Data; }

  // --- operating system ---
  // What the program remembers across runs (the user's configuration),
  // by key; nullopt when nothing is stored.
  virtual std::optional<std::string> ReadSetting(const std::string& key) = 0;
  virtual void WriteSetting(const std::string& key, const std::string& value) = 0;
  // Milliseconds since an arbitrary start, 32-bit, read as signed.
  virtual std::int32_t Millisecs() = 0;
  // Ends the program with the exit code: throws ExitRequest.
  [[noreturn]] virtual void Exit(int code) { throw ExitRequest{code}; }

  // --- canvas ---
  virtual void ActivateCanvas(Gadget canvas) = 0;
  virtual void SetViewport(int x, int y, int width, int height) = 0;
  virtual void ClearCanvas() = 0;  // viewport filled with black
  virtual void DrawText(const std::string& text, int x, int y) = 0;  // white, default font
  // The frame at its size, top-left at (x, y), not blended: texels with
  // alpha below 128 are not drawn, the others are drawn opaque.
  virtual void DrawFrame(const TImage& image, int x, int y, int frame) = 0;
  virtual void Present() = 0;

  // --- the preview's view controls ---
  // The frame scaled to width x height (nearest texel, no smoothing), top-left
  // at (x, y); transparency as DrawFrame.
  virtual void DrawFrameScaled(const TImage& image, int x, int y, int width, int height, int frame) = 0;
  // A key combination that chooses the menu item while its window is
  // active, written as Qt writes them in English ("Ctrl++", "Ctrl+0",
  // "Space", "Left"). A focused field that takes the key keeps it.
  virtual void SetMenuShortcut(Gadget item, const std::string& keys) = 0;
  // A menu item with a check mark; ButtonState and SetButtonState read and
  // set it, and choosing it turns it on or off before the action arrives.
  virtual void SetMenuCheckable(Gadget item) = 0;
  virtual void SetToolTip(Gadget gadget, const std::string& text) = 0;
  // A push button at the right end of the window's status bar, hidden until
  // shown; a click is an action of the button.
  virtual Gadget CreateStatusButton(Gadget window, const std::string& text) = 0;
  // A quiet text in the status bar (frame, size, zoom), shown while the
  // status text is empty and no note is up.
  virtual void SetStatusInfo(Gadget window, const std::string& text) = 0;
  // A note that covers the status bar's texts for that long (what a save
  // wrote, say); a newer note replaces it. Not part of the status text.
  virtual void ShowStatusNote(Gadget window, const std::string& text, int milliseconds) = 0;

  // --- background work ---
  // Runs work on a thread of its own; once it has returned, a kJobDone event
  // whose source is the returned handle and whose data is kJobEnded is
  // queued. work must not call the toolkit, except news: each call queues a
  // kJobDone event of the job with kJobNews (the Werkbank's first frame),
  // in order before its end. The handle counts as a pending event until the
  // work has returned.
  virtual Gadget StartJob(std::function<void(const JobNews& news)> work) = 0;
  // Blocks until the job's work has returned (its done event is then not
  // queued): for an owner that goes away while its job runs.
  virtual void WaitJob(Gadget job) = 0;

  // --- idle and the keyboard ---
  // Starts or stops the timer's ticks (it runs from its creation). A stopped
  // timer wakes nobody: the program stops it while nothing on screen moves.
  virtual void SetTimerRunning(Gadget /*timer*/, bool /*running*/) {}
  // The canvas the window's keys go to while no field of its dock was
  // deliberately focused. Clicking or hovering the canvas gives it the
  // keyboard (hovering leaves a focused number field alone); a click on a
  // button, radio or check box of the dock gives it back to the canvas, and
  // so does Escape or Enter in the dock. Reached by Tab, a dock gadget keeps
  // the keyboard and takes the keys as it always does.
  virtual void SetKeyboardHome(Gadget /*window*/, Gadget /*canvas*/) {}

  // --- modal requesters, replaceable so that tests can script them ---
  FileRequester RequestFile;
  ColorRequester RequestColor;
  MessageBox ShowMessage;
  Question AskYesNo;
};

}  // namespace vundral::gui
