/*
 * Checks how EventQueue merges what is posted: an event of the same kind and source as one still
 * waiting is absorbed into it, and the waiting one keeps its place. Lost focus, window close, menu
 * actions and mouse releases are always kept, each as posted. PostAll runs a sequence through a
 * fresh queue, and a table compares the order taken out with the expected one. A second test shows
 * that only waiting events absorb: once an event is popped, an equal one posted later is queued
 * again.
 */
#include "platform/qt/event_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "qt_fixture.h"

namespace vundral::gui {
namespace {

// Posts every event in order, then pops until the queue is empty, so the result is what a consumer
// would see.
std::vector<Event> PostAll(const std::vector<Event>& posted) {
  EventQueue queue;
  for (const Event& e : posted) queue.Post(e);
  std::vector<Event> taken;
  while (!queue.Empty()) taken.push_back(queue.Pop());
  return taken;
}

// The name is streamed into the failure message, so a failing row can be told apart in the one
// test.
struct MergeCase {
  const char* name;
  std::vector<Event> posted;
  std::vector<Event> expected;
};

constexpr Gadget kA = 1;
constexpr Gadget kB = 2;

TEST(EventQueue, MergesWaitingTicksActionsAndPaintsOfOneSource) {
  const Event tickA{EventId::kTimerTick, kA};
  const Event actionA{EventId::kAction, kA};
  const Event actionB{EventId::kAction, kB};
  const Event paintA{EventId::kPaint, kA};
  const Event lostA{EventId::kLostFocus, kA};
  const Event closeA{EventId::kWindowClose, kA};
  // The third value differs between menu7 and menu8, yet even the two equal menu7 events must both
  // come out.
  const Event menu7{EventId::kMenuAction, kA, 7};
  const Event menu8{EventId::kMenuAction, kA, 8};
  const Event mouseA{EventId::kMouseUp, kA};

  const std::vector<MergeCase> cases = {
      {"two ticks", {tickA, tickA}, {tickA}},
      {"two actions of one source", {actionA, actionA}, {actionA}},
      {"merged into the waiting one, which keeps its place", {actionA, actionB, actionA}, {actionA, actionB}},
      {"actions of two sources", {actionA, actionB}, {actionA, actionB}},
      {"tick and action of one source are different kinds", {tickA, actionA, tickA}, {tickA, actionA}},
      {"paints", {paintA, paintA}, {paintA}},
      {"lost focus is never merged", {lostA, lostA}, {lostA, lostA}},
      {"window close is never merged", {closeA, closeA}, {closeA, closeA}},
      {"menu actions are never merged", {menu7, menu8, menu7}, {menu7, menu8, menu7}},
      {"mouse releases are never merged", {mouseA, mouseA}, {mouseA, mouseA}},
  };
  for (const MergeCase& c : cases) {
    EXPECT_EQ(PostAll(c.posted), c.expected) << c.name;
  }
}

// After the pop the queue is empty, so a size of 1 shows the second action was queued rather than
// merged away.
TEST(EventQueue, AnEventTakenOutNoLongerAbsorbsTheNextOne) {
  EventQueue queue;
  queue.Post({EventId::kAction, kA});
  EXPECT_EQ(queue.Pop(), (Event{EventId::kAction, kA}));
  queue.Post({EventId::kAction, kA});
  EXPECT_EQ(queue.Size(), 1u);
}

}  // namespace
}  // namespace vundral::gui
