// The real program with the Werkbank at hand, for the tests whose exports
// follow Werkbank changes: wait until its recomputation and any job are done.
#pragma once

#include "app_fixture.h"
#include "ui/settings_export.h"
#include "ui/werkbank.h"

namespace vundral::app {

class WerkbankAppTestBase : public AppTest {
 protected:
  ui::TWerkbank& Bench() { return *program.Werkbank; }
  QWidget* ExportWindow() { return Widget(program.ExportDialog->ExportWindow); }

  bool AwaitQuiet() {
    Settle();
    return RunUntil([&] { return !Bench().Working() && !program.JobRunning(); }, 60000);
  }
};

}  // namespace vundral::app
