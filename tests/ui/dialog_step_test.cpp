// The dialogs' long steps as background jobs: while one runs the dialog is
// gone but still holds the menus and the Werkbank, the preview keeps being
// drawn, the bar shows the job's progress, and "Abbrechen" in the status bar
// stops the step with the texture as it was and the dialog back.
#include <chrono>
#include <thread>

#include "ui/jobs.h"
#include "tests/ui/ui_fixture.h"
#include "ui/werkbank.h"

namespace vundral::ui {
namespace {

class DialogStepTest : public UiTest {
 protected:
  ~DialogStepTest() override { tk.ReleaseJobs(); }

  // The events a click queued, up to the job's end (which stays pending).
  void RunAllButTheJob() {
    while (tk.PendingEvents() > tk.RunningJobs()) shell.RunOnce();
  }
  bool Choosable(int tag) const { return tk.IsChoosable(tk.MenuItemWithTag(tag)); }
  std::size_t FramesDrawn() const {
    std::size_t n = 0;
    for (const CanvasOp& op : tk.CanvasLog()) n += op.Op == CanvasOp::Kind::kFrame ? 1 : 0;
    return n;
  }
};

TEST_F(DialogStepTest, ARunningStepHoldsTheDialogAndACancelledOneLeavesTheTextureAsItWas) {
  MakeDrawnTexture(16, 16, 3);
  struct StepCase {
    const char* Name;
    int Menu;              // opens the dialog
    gui::Gadget Window;
    gui::Gadget Choice;    // a radio clicked first, or none
    gui::Gadget Go;        // starts the step
    gui::Gadget Leave;     // the dialog's own Abbrechen
  };
  const StepCase cases[] = {
      {"Wasser", TMenu::cSettingsWater, Water().WaterWindow, gui::kNoGadget, Water().WaterNextButton,
       Water().WaterCancelButton},
      {"Weichzeichner", TMenu::cSettingsBlur, Blur().BlurWindow, Blur().BlurGaussRadio, Blur().BlurNextButton,
       Blur().BlurCancelButton},
      {"Zeichnen", TMenu::cSettingsDraw, Draw().DrawWindow, Draw().DrawNormalMapRadio, Draw().DrawFinishButton,
       Draw().DrawCancelButton},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Choose(c.Menu);
    if (c.Choice != gui::kNoGadget) Click(c.Choice);
    const gui::Gadget window = c.Window;
    ASSERT_TRUE(Shown(window));
    const TWaterTexture* texture = program.CurrentTexture.get();
    const auto heights = texture->Frame[0].Heightmap;
    const auto image = texture->Image;
    const std::int32_t random = program.Random.State();
    const std::size_t notes = tk.State(program.MainWindow).NoteHistory.size();

    tk.HoldJobs();
    tk.Click(c.Go);
    RunAllButTheJob();
    ASSERT_TRUE(program.JobRunning());
    EXPECT_FALSE(Shown(window)) << "the dialog is gone while its step runs";
    EXPECT_TRUE(program.DialogOpen()) << "and still holds the program";
    EXPECT_FALSE(tk.IsChoosable(program.MenuFile));
    EXPECT_FALSE(Choosable(TMenu::cFileExit));
    EXPECT_FALSE(Choosable(TMenu::cSettingsWater));
    EXPECT_FALSE(Enabled(program.Werkbank->Dock));
    EXPECT_TRUE(tk.IsReachable(program.Job->CancelButton));
    tk.ClearCanvasLog();
    tk.Tick(shell.Timer);
    RunAllButTheJob();
    EXPECT_GT(FramesDrawn(), 0u) << "the preview keeps playing the texture";

    tk.Click(program.Job->CancelButton);
    tk.ReleaseJobs();
    Pump();
    EXPECT_FALSE(program.JobRunning());
    EXPECT_TRUE(Shown(window)) << "the dialog is back";
    EXPECT_FALSE(Choosable(TMenu::cSettingsWater));
    EXPECT_FALSE(tk.IsReachable(program.Job->CancelButton));
    EXPECT_EQ(program.CurrentTexture.get(), texture);
    EXPECT_EQ(texture->Frame[0].Heightmap, heights);
    EXPECT_EQ(texture->Image, image);
    EXPECT_EQ(program.Random.State(), random) << "the next waves are drawn as before";
    const auto& noteHistory = tk.State(program.MainWindow).NoteHistory;
    ASSERT_EQ(noteHistory.size(), notes + 1);
    EXPECT_EQ(noteHistory.back(), "Abgebrochen: die Textur ist unverändert");
    EXPECT_EQ(tk.State(program.MainWindow).ProgressHistory.back(), -1.0);
    Click(c.Leave);
  }
}

TEST_F(DialogStepTest, TheBarShowsTheStepsProgressOnTheTicksAndTheNextDialogFollows) {
  Choose(TMenu::cSettingsWater);
  tk.HoldJobs();
  tk.Click(Water().WaterNextButton);
  RunAllButTheJob();
  ASSERT_TRUE(program.JobRunning());
  EXPECT_EQ(tk.State(program.MainWindow).ProgressHistory.back(), 0.0);
  tk.ReleaseJobs();
  while (!tk.OldestJobFinished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  tk.Tick(shell.Timer);
  RunAllButTheJob();
  EXPECT_EQ(tk.State(program.MainWindow).ProgressHistory.back(), 1.0) << "the step's last report";
  EXPECT_FALSE(Shown(Blur().BlurWindow)) << "not before the job's end";
  Pump();
  EXPECT_EQ(tk.State(program.MainWindow).ProgressHistory.back(), -1.0);
  EXPECT_TRUE(Shown(Blur().BlurWindow));
  ASSERT_NE(program.CurrentTexture, nullptr);
  EXPECT_NE(program.Random.State(), RandomSource::kInitialState) << "the waves were drawn";
}

}  // namespace
}  // namespace vundral::ui
