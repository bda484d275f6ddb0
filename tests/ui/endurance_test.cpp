// Many pipeline runs in one process: every texture, image and picture that
// is replaced must be released, so memory stays flat.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "io/image_io.h"
#include "tests/support/sanitizers.h"
#include "tests/ui/ui_fixture.h"

namespace vundral::ui {
namespace {

#ifdef VUNDRAL_ADDRESS_SANITIZER
// From the sanitizer runtime (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// The memory the process holds. Under AddressSanitizer freed blocks wait in
// a quarantine of up to 256 MiB and the resident size grows anyway, so there
// the heap bytes still allocated are measured instead.
long ResidentBytes() {
#ifdef VUNDRAL_ADDRESS_SANITIZER
  return long(__sanitizer_get_current_allocated_bytes());
#else
  std::ifstream statm("/proc/self/statm");
  long size = 0;
  long resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
#endif
}

class UiEndurance : public UiTest {
 protected:
  void Cycle(int i) {
    CreateTexture(64, 64, 4, 10);
    Type(Blur().BlurRadiusField.Gadget, "2");
    BlurWith(i % 2 == 0 ? Blur().BlurGaussRadio : Blur().BlurAverageRadio);
    tk.ScriptFileAnswer(picture);
    Click(Draw().DrawLoadButton);  // replaces the reference picture every time
    const gui::Gadget modes[] = {Draw().DrawHeightmapRadio, Draw().DrawNormalMapRadio,
                                 Draw().DrawTextureRadio, Draw().DrawReferenceRadio};
    DrawWith(modes[i % 4]);
    tk.Tick(shell.Timer);
    Pump();
    // From the second cycle on the files exist: replacing them is confirmed.
    if (std::filesystem::exists(dir / "strip.png")) tk.ScriptQuestionAnswer(true);
    tk.ScriptFileAnswer(dir / "strip.png");
    Choose(TMenu::cFileSaveStrip);
    if (std::filesystem::exists(dir / "frame_0.png")) tk.ScriptQuestionAnswer(true);
    tk.ScriptFileAnswer(dir / "frame.png");
    Choose(TMenu::cFileSaveFrames);
    ASSERT_TRUE(tk.Messages().empty());
    tk.ClearLogs();
  }

  TempDir dir;
  std::string picture;
};

TEST_F(UiEndurance, TwoHundredPipelineCyclesKeepMemoryFlat) {
  TPixmap pixels(32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) pixels.WritePixel(x, y, MakeArgb(255, x * 8, y * 8, 77));
  }
  picture = dir / "reference.png";
  ASSERT_TRUE(SavePixmapAsPng(pixels, picture, 5, ExecutionContext{}).Ok());

  for (int i = 0; i < 20; ++i) ASSERT_NO_FATAL_FAILURE(Cycle(i));
  const long afterTwenty = ResidentBytes();
  for (int i = 20; i < 200; ++i) ASSERT_NO_FATAL_FAILURE(Cycle(i));
  const long afterTwoHundred = ResidentBytes();

  // One cycle holds about 0.6 MiB of fields and images; keeping even one of
  // its images per cycle would add more than 10 MiB over 180 cycles.
  EXPECT_LT(afterTwoHundred - afterTwenty, 8L << 20)
      << "after 20 cycles " << afterTwenty << " bytes, after 200 " << afterTwoHundred;
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"frame_0.png", "frame_1.png", "frame_2.png",
                                                   "frame_3.png", "reference.png", "strip.png"}));
}

}  // namespace
}  // namespace vundral::ui
