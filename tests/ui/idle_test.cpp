// The preview timer runs only while something on screen moves or is being
// worked on; every step of a still preview asks for its own paint.
#include "tests/ui/ui_fixture.h"
#include "ui/view_menu.h"
#include "ui/werkbank.h"

namespace vundral::ui {
namespace {

class IdleTest : public UiTest {
 protected:
  bool Ticking() const { return tk.State(shell.Timer).Running; }
};

TEST_F(IdleTest, TheTimerRunsWhilePlayingOrComputingAndStopsWhenNothingMoves) {
  Pump();
  EXPECT_FALSE(Ticking()) << "an empty window";
  CreateTexture(16, 16, 4);
  EXPECT_FALSE(Ticking()) << "a texture without a picture shows the message";
  BlurWith(Blur().BlurNoneRadio);
  DrawWith(Draw().DrawHeightmapRadio);
  EXPECT_TRUE(Ticking()) << "playing";

  Choose(TViewMenu::cViewPause);
  EXPECT_FALSE(Ticking()) << "paused";
  const int redraws = tk.State(program.PreviewCanvas).RedrawCount;
  Choose(TViewMenu::cViewNextFrame);
  EXPECT_EQ(tk.State(program.PreviewCanvas).RedrawCount, redraws + 1) << "a step asks for its paint";
  EXPECT_FALSE(Ticking());

  // The Werkbank's settle clock and progress need the ticks while it works.
  Choose(TMenu::cViewWerkbank);
  Type(program.Werkbank->WavesField, "9");
  EXPECT_TRUE(Ticking()) << "a change settling";
  tk.AdvanceClock(TWerkbank::cSettleMs);
  tk.Tick(shell.Timer);
  Pump();
  program.Werkbank->Recompute().WaitIdle();
  tk.AwaitWorker(0);
  Pump();
  ASSERT_FALSE(program.Werkbank->Working());
  EXPECT_EQ(program.CurrentTexture->Waves, 9);
  EXPECT_FALSE(Ticking()) << "computed, and still paused";
  Choose(TViewMenu::cViewPause);
  EXPECT_TRUE(Ticking()) << "playing again";
}

TEST_F(IdleTest, AOneFrameTextureDoesNotMove) {
  CreateTexture(16, 16, 1);
  BlurWith(Blur().BlurNoneRadio);
  DrawWith(Draw().DrawHeightmapRadio);
  EXPECT_FALSE(Ticking());
}

}  // namespace
}  // namespace vundral::ui
