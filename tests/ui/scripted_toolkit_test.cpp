// The scripted backend must behave like a real toolkit where the user
// interface relies on it, or the dialog tests prove nothing.
#include "tests/support/scripted_toolkit.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vundral::testing {
namespace {

class ScriptedToolkitTest : public ::testing::Test {
 protected:
  ScriptedToolkit tk;
  // The group panel inside the window gives the radio tests two different parents.
  gui::Gadget window = tk.CreateWindow("w", 0, 0, 200, 100, gui::kNoGadget, 0);
  gui::Gadget panel = tk.CreatePanel("p", 0, 0, 100, 100, window, gui::PanelStyle::kGroup);

  // Pops every queued event in order and records each one, leaving the queue empty. WaitEvent
  // throws on an empty queue, which is why the loop checks HasPendingEvents first.
  std::vector<gui::Event> Drain() {
    std::vector<gui::Event> events;
    while (tk.HasPendingEvents()) {
      tk.WaitEvent();
      events.push_back(tk.CurrentEvent());
    }
    return events;
  }
};

// SetButtonState leaves other radios alone, so a, b and other can all be on at once. A click on b
// clears only the radios that share its panel, so other, placed in the window, stays on.
TEST_F(ScriptedToolkitTest, ChoosingARadioClearsOnlyTheRadiosOfItsParent) {
  const int radio = gui::ButtonStyle::kRadio;
  const gui::Gadget a = tk.CreateButton("a", 0, 0, 10, 10, panel, radio);
  const gui::Gadget b = tk.CreateButton("b", 0, 0, 10, 10, panel, radio);
  const gui::Gadget other = tk.CreateButton("c", 0, 0, 10, 10, window, radio);
  tk.SetButtonState(a, 1);
  tk.SetButtonState(other, 1);
  tk.SetButtonState(b, 1);  // setting a state touches only that radio
  EXPECT_EQ(tk.ButtonState(a), 1);

  tk.Click(b);
  EXPECT_EQ(tk.ButtonState(a), 0);
  EXPECT_EQ(tk.ButtonState(b), 1);
  EXPECT_EQ(tk.ButtonState(other), 1);
}

TEST_F(ScriptedToolkitTest, ACheckBoxTurnsOnAndOffWithoutTouchingTheRadios) {
  const gui::Gadget radio = tk.CreateButton("a", 0, 0, 10, 10, panel, gui::ButtonStyle::kRadio);
  const gui::Gadget box = tk.CreateButton("b", 0, 0, 10, 10, panel, gui::ButtonStyle::kCheckBox);
  tk.SetButtonState(radio, 1);
  tk.Click(box);
  EXPECT_EQ(tk.ButtonState(box), 1);
  EXPECT_EQ(tk.ButtonState(radio), 1);
  tk.Click(box);
  EXPECT_EQ(tk.ButtonState(box), 0);
  EXPECT_EQ(tk.ButtonState(radio), 1);
  // The two clicks' actions merge while they wait, as a button's do.
  ASSERT_EQ(tk.PendingEvents(), 1u);
  tk.WaitEvent();
  EXPECT_EQ(tk.EventKind(), gui::EventId::kAction);
  EXPECT_EQ(tk.EventSource(), box);
}

// Clicking while a field is being edited first ends that field's focus. The queue then holds the
// field's typing action, its lost focus, and one button action, because the second click's action
// merges into the first while it waits.
TEST_F(ScriptedToolkitTest, ClickTakesTheFocusFromTheEditedFieldFirst) {
  const gui::Gadget field = tk.CreateTextField("", 0, 0, 10, 10, panel, 0);
  const gui::Gadget button = tk.CreateButton("ok", 0, 0, 10, 10, window, gui::ButtonStyle::kOk);
  tk.Type(field, "12");
  tk.Click(button);
  tk.Click(button);  // nothing focused any more; the queued action merges
  const auto events = Drain();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].Id, gui::EventId::kAction);  // the field's text changed
  EXPECT_EQ(events[0].Source, field);
  EXPECT_EQ(events[1].Id, gui::EventId::kLostFocus);
  EXPECT_EQ(events[1].Source, field);
  EXPECT_EQ(events[2].Id, gui::EventId::kAction);
  EXPECT_EQ(events[2].Source, button);
  EXPECT_EQ(tk.GetText(field), "12");
}

// The two ticks of one timer merge into one event, and the two canvas redraws merge into one
// paint, while RedrawCount still counts both requests. The two lost-focus events of the panel are
// not merged, so four events remain.
TEST_F(ScriptedToolkitTest, MergesTicksActionsAndPaintsOfOneSourceOnly) {
  const gui::Gadget timer = tk.CreateTimer(60);
  const gui::Gadget canvas = tk.CreateCanvas(0, 0, 10, 10, window, 0);
  tk.Tick(timer);
  tk.Tick(timer);
  tk.RequestRedraw(canvas);
  tk.RequestRedraw(canvas);
  tk.RequestRedraw(window);  // a window redraw queues nothing
  tk.PushEvent({gui::EventId::kLostFocus, panel, 0});
  tk.PushEvent({gui::EventId::kLostFocus, panel, 0});
  const auto events = Drain();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].Id, gui::EventId::kTimerTick);
  EXPECT_EQ(events[1].Id, gui::EventId::kPaint);
  EXPECT_EQ(events[2].Id, gui::EventId::kLostFocus);
  EXPECT_EQ(tk.State(canvas).RedrawCount, 2);
}

// Each refused action throws std::logic_error: clicking in a hidden window, clicking a disabled
// button, choosing an item under a disabled menu, making a file request with no scripted answer,
// and waiting on an empty queue.
TEST_F(ScriptedToolkitTest, RefusesWhatAUserCouldNotDo) {
  const gui::Gadget hidden =
      tk.CreateWindow("h", 0, 0, 10, 10, window, gui::WindowStyle::kHidden);
  const gui::Gadget button = tk.CreateButton("b", 0, 0, 10, 10, hidden, 0);
  EXPECT_THROW(tk.Click(button), std::logic_error);
  tk.Show(hidden);
  tk.Disable(button);
  EXPECT_THROW(tk.Click(button), std::logic_error);

  const gui::Gadget menu = tk.CreateMenuItem("&M", 0, window);
  tk.CreateMenuItem("&I", 700, menu);
  tk.Disable(menu);
  EXPECT_THROW(tk.ChooseMenu(700), std::logic_error);
  tk.Enable(menu);
  tk.ChooseMenu(700);
  EXPECT_THROW(tk.RequestFile(gui::FileRequest{}), std::logic_error);  // nothing scripted
  Drain();
  EXPECT_THROW(tk.WaitEvent(), std::logic_error);
}

// The window grows by 100 by 50. The canvas, with all four locks set, stretches to 300 by 150. The
// label, with only its last two locks set, keeps its 50 by 20 size and moves by that growth, from
// 150,80 to 250,130.
TEST_F(ScriptedToolkitTest, ResizingMovesAndStretchesChildrenByTheirEdgeLocks) {
  const gui::Gadget fill = tk.CreateCanvas(0, 0, 200, 100, window, 0);
  const gui::Gadget corner = tk.CreateLabel("c", 150, 80, 50, 20, window, 0);
  tk.SetLayout(fill, true, true, true, true);
  tk.SetLayout(corner, false, false, true, true);
  tk.ResizeWindow(window, 300, 150);
  EXPECT_EQ(tk.GadgetSize(fill), (gui::Size{300, 150}));
  EXPECT_EQ(std::make_pair(tk.State(corner).X, tk.State(corner).Y), std::make_pair(250, 130));
  EXPECT_EQ(tk.GadgetSize(corner), (gui::Size{50, 20}));
}

}  // namespace
}  // namespace vundral::testing
