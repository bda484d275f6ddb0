// The routing of events to their gadgets' owners and the telling of states
// that are not the document's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scripted_toolkit.h"
#include "ui/event_routes.h"
#include "ui/state_notifier.h"

namespace vundral::ui {
namespace {

using gui::EventId;

class EventRoutesTest : public ::testing::Test {
 protected:
  testing::ScriptedToolkit tk;
  EventRoutes routes{tk};
  std::vector<std::string> heard;

  // A main window with a dialog (a panel with a field, and a button) and a
  // dock of its own.
  gui::Gadget main = tk.CreateWindow("main", 0, 0, 100, 100, gui::kNoGadget, 0);
  gui::Gadget dialog = tk.CreateWindow("dialog", 0, 0, 50, 50, main, 0);
  gui::Gadget panel = tk.CreatePanel("group", 0, 0, 40, 40, dialog, gui::PanelStyle::kGroup);
  gui::Gadget field = tk.CreateTextField("", 0, 0, 20, 20, panel, 0);
  gui::Gadget ok = tk.CreateButton("OK", 0, 0, 20, 20, dialog, gui::ButtonStyle::kOk);
  gui::Gadget dock = tk.CreateDock("dock", 30, 30, main);
  gui::Gadget dockButton = tk.CreateButton("B", 0, 0, 20, 20, dock, 0);

  EventRoutes::Handler Record(std::string name) {
    return [this, name](const gui::Event&) { heard.push_back(name); };
  }
};

TEST_F(EventRoutesTest, AnEventGoesToTheOwnerOfItsSourceOrOfTheNearestGadgetAroundIt) {
  routes.Route(dialog, EventId::kNone, Record("dialog"));
  routes.Route(ok, EventId::kAction, Record("ok"));
  routes.Route(dock, EventId::kNone, Record("dock"));
  routes.Route(main, EventId::kMenuAction, Record("menu"));
  routes.Route(main, EventId::kWindowResize, Record("resize"));
  struct Case {
    EventId Kind;
    gui::Gadget Source;
    const char* Owner;  // nullptr: nobody's
  };
  const Case cases[] = {
      {EventId::kAction, field, "dialog"},         // through its panel to its window
      {EventId::kAction, ok, "ok"},                // its own route for that kind
      {EventId::kMouseUp, ok, "dialog"},           // no route of its own for that kind
      {EventId::kWindowClose, dialog, "dialog"},   // every kind of the window
      {EventId::kAction, dockButton, "dock"},      // the dock before the window it is in
      {EventId::kWindowResize, main, "resize"},
      {EventId::kWindowResize, dialog, "dialog"},  // the nearest owner, not the main window's route
      {EventId::kAction, main, nullptr},           // the main window routes other kinds only
      {EventId::kJobDone, 999, nullptr},           // an unknown handle
  };
  for (const Case& c : cases) {
    heard.clear();
    const bool taken = routes.Dispatch(gui::Event{c.Kind, c.Source, 0});
    SCOPED_TRACE(c.Owner ? c.Owner : "nobody");
    EXPECT_EQ(taken, c.Owner != nullptr);
    EXPECT_EQ(heard, c.Owner ? std::vector<std::string>{c.Owner} : std::vector<std::string>{});
  }
}

TEST_F(EventRoutesTest, AGadgetHasOneOwnerPerKindAndAnUnroutedOneNoneAtAll) {
  routes.Route(ok, EventId::kAction, Record("first"));
  routes.Route(ok, EventId::kAction, Record("second"));
  routes.Dispatch(gui::Event{EventId::kAction, ok, 0});
  EXPECT_EQ(heard, std::vector<std::string>{"second"});

  // A handler that unroutes its own gadget while it runs (a job that ends).
  heard.clear();
  routes.Route(ok, EventId::kAction, [&](const gui::Event& event) {
    routes.Unroute(event.Source);
    heard.push_back("last");
  });
  EXPECT_TRUE(routes.Dispatch(gui::Event{EventId::kAction, ok, 0}));
  EXPECT_FALSE(routes.Dispatch(gui::Event{EventId::kAction, ok, 0}));
  EXPECT_EQ(heard, std::vector<std::string>{"last"});
}

TEST_F(EventRoutesTest, TicksAndALostFocusGoToEveryListenerInTheOrderAskedAndToNoRoute) {
  routes.Route(dialog, EventId::kNone, Record("dialog's route"));
  routes.Listen(EventId::kLostFocus, Record("water"));
  routes.Listen(EventId::kTimerTick, Record("tick"));
  routes.Listen(EventId::kLostFocus, Record("blur"));
  EXPECT_TRUE(routes.Dispatch(gui::Event{EventId::kLostFocus, field, 0}));
  EXPECT_EQ(heard, (std::vector<std::string>{"water", "blur"}));
  heard.clear();
  EXPECT_TRUE(routes.Dispatch(gui::Event{EventId::kTimerTick, tk.CreateTimer(60), 0}));
  EXPECT_EQ(heard, std::vector<std::string>{"tick"});
}

TEST(StateNotifierTest, ChangesUnderAHoldAreToldOnceWhenTheOutermostHoldEnds) {
  StateNotifier notifier;
  int told = 0;
  notifier.Listen([&] { ++told; });
  notifier.Changed();
  EXPECT_EQ(told, 1) << "no hold: at once";

  {
    StateNotifier::Hold outer(notifier);
    notifier.Changed();
    {
      StateNotifier::Hold inner(notifier);
      notifier.Changed();
      inner.Release();
    }
    EXPECT_EQ(told, 1) << "still held by the outer hold";
    EXPECT_TRUE(notifier.Pending());
    outer.Release();
    EXPECT_EQ(told, 2);
  }
  {
    StateNotifier::Hold quiet(notifier);
    quiet.Release();
  }
  EXPECT_EQ(told, 2) << "a hold nobody changed anything under tells nobody";

  // An event left by an exception: the change waits for the next one.
  {
    StateNotifier::Hold left(notifier);
    notifier.Changed();
  }
  EXPECT_EQ(told, 2);
  EXPECT_TRUE(notifier.Pending());
  notifier.Changed();
  EXPECT_EQ(told, 3);
}

TEST(StateNotifierTest, AListenerThatChangesAStateHasEveryListenerRunOnceMoreAfterItsRound) {
  StateNotifier notifier;
  std::vector<std::string> calls;
  bool takeTexture = true;
  notifier.Listen([&] {
    calls.push_back("werkbank");
    if (takeTexture) {
      takeTexture = false;
      notifier.Changed();  // not run inside this round
      calls.push_back("werkbank done");
    }
  });
  notifier.Listen([&] { calls.push_back("shell"); });
  notifier.Changed();
  EXPECT_EQ(calls, (std::vector<std::string>{"werkbank", "werkbank done", "shell", "werkbank", "shell"}));
}

}  // namespace
}  // namespace vundral::ui
