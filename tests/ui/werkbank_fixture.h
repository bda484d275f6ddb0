// The scripted program with the Werkbank at hand: its settle clock and its
// worker, for the tests that edit values in the panel.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/ui_fixture.h"
#include "ui/werkbank.h"

namespace vundral::ui {

class WerkbankUiTest : public UiTest {
 protected:
  TWerkbank& Bench() { return *program.Werkbank; }

  // Lets the settle time pass on the clock and a tick arrive.
  void PassSettleTime() {
    tk.AdvanceClock(TWerkbank::cSettleMs);
    tk.Tick(shell.Timer);
    Pump();
  }
  // Waits until the worker is done and handles what it announced.
  void AwaitResult() {
    Bench().Recompute().WaitIdle();
    tk.AwaitWorker(0);
    Pump();
    ASSERT_FALSE(Bench().Recompute().Busy());
  }
  // A change settled and its recomputation taken.
  void Settled() {
    PassSettleTime();
    ASSERT_NO_FATAL_FAILURE(AwaitResult());
  }
  void Edit(gui::Gadget field, const std::string& text) {
    Type(field, text);
    ASSERT_NO_FATAL_FAILURE(Settled());
  }
  void OpenWerkbank() {
    Choose(TMenu::cViewWerkbank);
    ASSERT_NO_FATAL_FAILURE(AwaitResult());
  }
};

}  // namespace vundral::ui
