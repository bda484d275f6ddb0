// Qt's input and window events as they arrive in the toolkit's queue.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "qt_fixture.h"

namespace vundral::gui {
namespace {

constexpr int kDialogStyle = 1 + 32 + 512;  // shown at once, so that it can take the focus

// Each test starts from the same dialog: SetUp builds it, activates it and drains the queue, so a
// test's DrainInput sees only what the test itself caused.
class EventsTest : public QtToolkitTest {
 protected:
  // A dialog as the settings dialogs build it: a field in a group panel,
  // then the cancel and OK buttons.
  void SetUp() override {
    // The window has no parent; the two text fields sit in the group panel and the buttons in the
    // dialog itself.
    dialog = gui.CreateWindow("Wasser", 0, 0, 210, 120, kNoGadget, kDialogStyle);
    panel = gui.CreatePanel("Animation", 5, 5, 200, 80, dialog, PanelStyle::kGroup);
    field = gui.CreateTextField("128", 95, 0, 40, 22, panel, 0);
    other = gui.CreateTextField("8", 150, 30, 40, 22, panel, 0);
    cancel = gui.CreateButton("Abbrechen", 5, 90, 100, 22, dialog, ButtonStyle::kCancel);
    ok = gui.CreateButton("Weiter", 105, 90, 100, 22, dialog, ButtonStyle::kOk);
    // Keyboard tests need an active window, which Activate waits for.
    Activate(dialog);
    // Discards the events of building, showing and activating the dialog.
    Drain();
  }

  QWidget* W(Gadget g) { return gui.WidgetOf(g); }
  // Moves the keyboard focus to a gadget and drains the events of the move, so that a lost-focus
  // report from the gadget left does not reach the test's own expectations.
  void Focus(Gadget g) {
    W(g)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(W(g)->hasFocus());
    Drain();
  }

  Gadget dialog = kNoGadget, panel = kNoGadget, field = kNoGadget, other = kNoGadget, cancel = kNoGadget,
         ok = kNoGadget;
};

// The focus is first put on ok, off the field, so the click yields the button's action and nothing
// else.
TEST_F(EventsTest, ClickingAButtonIsAnActionOfTheButton) {
  Focus(ok);
  QTest::mouseClick(W(cancel), Qt::LeftButton);
  EXPECT_EQ(DrainInput(), (std::vector<Event>{{EventId::kAction, cancel}}));
}

// keyClicks sends '2' then '5' at the cursor after "128", so the text becomes 12825. The second
// change merges into the action still waiting, which leaves one event.
TEST_F(EventsTest, TypingIsOneActionOfTheFieldWhileItWaits) {
  Focus(field);
  QTest::keyClicks(W(field), "25");
  EXPECT_EQ(qobject_cast<QLineEdit*>(W(field))->text(), QStringLiteral("12825"));
  EXPECT_EQ(DrainInput(), (std::vector<Event>{{EventId::kAction, field}}));
}

// The queue keeps the first event's place: ok, cancel, ok collapses to ok then cancel, because the
// second ok click meets the first one still unread.
TEST_F(EventsTest, TwoClicksWhileTheFirstWaitsAreOneAction) {
  auto* button = qobject_cast<QAbstractButton*>(W(ok));
  button->click();
  static_cast<QAbstractButton*>(W(cancel))->click();
  button->click();
  EXPECT_EQ(DrainInput(), (std::vector<Event>{{EventId::kAction, ok}, {EventId::kAction, cancel}}));
  // Once the queue is drained, a new click is queued afresh.
  button->click();
  EXPECT_EQ(DrainInput(), (std::vector<Event>{{EventId::kAction, ok}})) << "a taken event merges no more";
}

// The order matters: the field's lost-focus comes before ok's action.
TEST_F(EventsTest, AFieldReportsLosingTheFocusBeforeTheClickedButtonActs) {
  Focus(field);
  QTest::mouseClick(W(ok), Qt::LeftButton);
  EXPECT_EQ(DrainInput(), (std::vector<Event>{{EventId::kLostFocus, field}, {EventId::kAction, ok}}));
}

// Tab moves the focus from field to other; only the field that was left is reported, and gaining
// the focus is not.
TEST_F(EventsTest, MovingTheFocusBetweenFieldsReportsTheOneLeft) {
  Focus(field);
  QTest::keyClick(W(field), Qt::Key_Tab);
  EXPECT_TRUE(W(other)->hasFocus());
  EXPECT_EQ(DrainInput(), (std::vector<Event>{{EventId::kLostFocus, field}}));
}

TEST_F(EventsTest, EnterAndEscapeClickTheOkAndCancelButtons) {
  struct Case {
    Qt::Key key;
    Gadget focused;
    std::vector<Event> expected;
  };
  // Return and the keypad's Enter both act as ok, and Escape acts as cancel. From a field the
  // lost-focus comes first; a button reports no lost focus of its own.
  const std::vector<Case> cases = {
      {Qt::Key_Return, field, {{EventId::kLostFocus, field}, {EventId::kAction, ok}}},
      {Qt::Key_Enter, field, {{EventId::kLostFocus, field}, {EventId::kAction, ok}}},
      {Qt::Key_Escape, field, {{EventId::kLostFocus, field}, {EventId::kAction, cancel}}},
      {Qt::Key_Escape, ok, {{EventId::kAction, cancel}}},
      // A focused push button takes Enter itself, as in the desktop's dialogs.
      {Qt::Key_Return, cancel, {{EventId::kAction, cancel}}},
  };
  for (const Case& c : cases) {
    Focus(c.focused);
    // Keys go to whatever Qt holds as the focus widget, as after a real key press.
    QTest::keyClick(QApplication::focusWidget(), c.key);
    EXPECT_EQ(DrainInput(), c.expected) << "key " << c.key << " on gadget " << c.focused;
  }
}

// With ok disabled, Return neither acts nor moves the focus, so no lost-focus is queued either.
TEST_F(EventsTest, EnterDoesNothingWhileTheOkButtonIsDisabled) {
  gui.Disable(ok);
  Focus(field);
  QTest::keyClick(W(field), Qt::Key_Return);
  EXPECT_TRUE(DrainInput().empty());
  EXPECT_TRUE(W(field)->hasFocus());
}

// close() returns false: the close is only reported as kWindowClose, and the window stays visible
// for the program to decide.
TEST_F(EventsTest, TheCloseBoxAsksAndTheWindowStaysOpen) {
  EXPECT_FALSE(W(dialog)->close());
  EXPECT_TRUE(W(dialog)->isVisible());
  EXPECT_EQ(DrainInput(), (std::vector<Event>{{EventId::kWindowClose, dialog}}));
}

TEST_F(EventsTest, ResizingAWindowReportsIt) {
  W(dialog)->setFixedSize(W(dialog)->size() + QSize(10, 10));
  // Drain is used rather than DrainInput because DrainInput drops resize events. Qt may queue
  // other events too, so the test only searches for the resize.
  const std::vector<Event> events = Drain();
  EXPECT_NE(std::find(events.begin(), events.end(), Event{EventId::kWindowResize, dialog}), events.end());
}

// Menu actions carry the item's tag as the event data. Unlike button actions they do not merge:
// the second save still gives its own event while the first one waits.
TEST_F(EventsTest, MenuItemsReportTheirTag) {
  const Gadget main = gui.CreateWindow("Vundral v1.0", 0, 0, 300, 200, kNoGadget, 1 + 4 + 32);
  const Gadget menu = gui.CreateMenuItem("&Datei", 0, main);
  const Gadget save = gui.CreateMenuItem("&Strip Speichern...", 42, menu);
  const Gadget quit = gui.CreateMenuItem("Be&enden", 7, menu);
  gui.UpdateWindowMenu(main);
  Drain();
  gui.ActionOf(save)->trigger();
  gui.ActionOf(quit)->trigger();
  gui.ActionOf(save)->trigger();
  EXPECT_EQ(DrainInput(), (std::vector<Event>{{EventId::kMenuAction, save, 42},
                                              {EventId::kMenuAction, quit, 7},
                                              {EventId::kMenuAction, save, 42}}));
}

// A swatch reports the release of the left and of the right button; a sunken panel reports none,
// so the list holds only the two swatch events.
TEST_F(EventsTest, SwatchesReportMouseReleasesOfAnyButton) {
  const Gadget swatch = gui.CreatePanel("", 95, 30, 40, 22, panel, PanelStyle::kSwatch);
  const Gadget sunken = gui.CreatePanel("", 5, 30, 60, 60, panel, PanelStyle::kSunken);
  QTest::mouseClick(W(swatch), Qt::LeftButton);
  QTest::mouseClick(W(swatch), Qt::RightButton);
  QTest::mouseClick(W(sunken), Qt::LeftButton);
  EXPECT_EQ(DrainInput(), (std::vector<Event>{{EventId::kMouseUp, swatch}, {EventId::kMouseUp, swatch}}));
}

// Radios created in the panel form one group; the radio made directly in the dialog belongs to
// another group.
TEST_F(EventsTest, RadiosOfOneParentExcludeEachOtherWhenChosen) {
  const Gadget a = gui.CreateButton("Kein Weichzeichner", 0, 0, 180, 22, panel, ButtonStyle::kRadio);
  const Gadget b = gui.CreateButton("Durchschnitt", 0, 20, 180, 22, panel, ButtonStyle::kRadio);
  const Gadget c = gui.CreateButton("Gaussisch", 0, 40, 180, 22, panel, ButtonStyle::kRadio);
  const Gadget elsewhere = gui.CreateButton("Heightmap", 5, 90, 90, 20, dialog, ButtonStyle::kRadio);
  // Reads the four states in a fixed order so they can be compared as one vector.
  auto states = [&] {
    return std::vector<int>{gui.ButtonState(a), gui.ButtonState(b), gui.ButtonState(c), gui.ButtonState(elsewhere)};
  };

  gui.SetButtonState(a, 1);
  gui.SetButtonState(elsewhere, 1);
  EXPECT_EQ(states(), (std::vector<int>{1, 0, 0, 1})) << "another parent is another group";
  // Takes the focus off the fields so that the click below reports only the radio's action.
  Focus(ok);

  QTest::mouseClick(W(b), Qt::LeftButton);
  EXPECT_EQ(states(), (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(DrainInput(), (std::vector<Event>{{EventId::kAction, b}}));

  // Setting a state touches that radio only: all can be cleared, and then one chosen.
  gui.SetButtonState(b, 0);
  EXPECT_EQ(states(), (std::vector<int>{0, 0, 0, 1}));
  gui.SetButtonState(c, 1);
  EXPECT_EQ(states(), (std::vector<int>{0, 0, 1, 1}));
  EXPECT_TRUE(DrainInput().empty()) << "setting a state is no action";

  // A user's click clears c, the radio chosen by code, and chooses a.
  QTest::mouseClick(W(a), Qt::LeftButton);
  EXPECT_EQ(states(), (std::vector<int>{1, 0, 0, 1}));
}

// A check box beside a radio in the same panel toggles on each click without touching the radio.
TEST_F(EventsTest, ACheckBoxTurnsOnAndOffByItselfBesideRadios) {
  const Gadget radio = gui.CreateButton("Strip", 0, 0, 180, 22, panel, ButtonStyle::kRadio);
  const Gadget box = gui.CreateButton("16 Bit", 0, 20, 180, 22, panel, ButtonStyle::kCheckBox);
  ASSERT_NE(qobject_cast<QCheckBox*>(W(box)), nullptr);
  EXPECT_EQ(qobject_cast<QCheckBox*>(W(box))->text(), QStringLiteral("16 Bit"));
  gui.SetButtonState(radio, 1);
  EXPECT_EQ(gui.ButtonState(box), 0);
  Focus(ok);

  // Clicked on its indicator, as a user does.
  const QPoint indicator(8, W(box)->height() / 2);
  QTest::mouseClick(W(box), Qt::LeftButton, Qt::NoModifier, indicator);
  EXPECT_EQ(gui.ButtonState(box), 1);
  EXPECT_EQ(gui.ButtonState(radio), 1) << "a check box is no radio of the group";
  EXPECT_EQ(DrainInput(), (std::vector<Event>{{EventId::kAction, box}}));
  QTest::mouseClick(W(box), Qt::LeftButton, Qt::NoModifier, indicator);
  EXPECT_EQ(gui.ButtonState(box), 0);
  EXPECT_EQ(DrainInput(), (std::vector<Event>{{EventId::kAction, box}}));

  gui.SetButtonState(box, 1);
  EXPECT_EQ(gui.ButtonState(box), 1);
  EXPECT_TRUE(qobject_cast<QCheckBox*>(W(box))->isChecked());
  EXPECT_TRUE(DrainInput().empty()) << "setting a state is no action";
}

TEST_F(EventsTest, TimerTicksWaitingUnreadAreOne) {
  // Ticks every 60 ms; WaitEvent blocks until the first tick arrives.
  const Gadget timer = gui.CreateTimer(60);
  gui.WaitEvent();
  EXPECT_EQ(gui.CurrentEvent(), (Event{EventId::kTimerTick, timer}));
  QTest::qWait(100);  // several periods pass without anyone taking events
  // Over 100 ms more than one period passes, yet only one tick is queued, because a tick waiting
  // unread absorbs the next.
  EXPECT_EQ(gui.PendingEvents(), 1u);
  gui.WaitEvent();
  EXPECT_EQ(gui.EventKind(), EventId::kTimerTick);
  EXPECT_EQ(gui.EventSource(), timer);
}

}  // namespace
}  // namespace vundral::gui
