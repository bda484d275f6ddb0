// The program's peak resident memory (VmHWM) at 1024 x 1024 x 32 through the
// dialogs and then the Werkbank: the first change after the dialogs goes on
// from their heights, so a reshade adds only its new image, and a filter or
// water change releases the heights it replaces before making the new ones. Runs in a
// process of its own (ui_memory_tests), where nothing else has held memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/ui/ui_fixture.h"
#include "ui/werkbank.h"

namespace vundral::ui {
namespace {

// VmHWM of /proc/self/status, in bytes; 0 where it cannot be read.
std::uint64_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

class LiveMemoryTest : public UiTest {
 protected:
  TWerkbank& Bench() { return *program.Werkbank; }
  void AwaitResult() {
    Bench().Recompute().WaitIdle();
    tk.AwaitWorker(0);
    Pump();
    ASSERT_FALSE(Bench().Recompute().Busy());
  }
  void Edit(gui::Gadget field, const std::string& text) {
    Type(field, text);
    tk.AdvanceClock(TWerkbank::cSettleMs);
    tk.Tick(shell.Timer);
    Pump();
    ASSERT_NO_FATAL_FAILURE(AwaitResult());
  }
};

double Mib(std::uint64_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

TEST_F(LiveMemoryTest, WerkbankChangesAfterTheDialogsAtProductionSizeHoldTheOldImageAloneBesideTheNew) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // Their allocators keep freed blocks in quarantine and add shadow memory:
  // the peak would not be the program's own.
  GTEST_SKIP() << "the peak resident memory is measured without sanitizers";
#endif
  // 300 waves of 48-96, Gaussian 6, normal map.
  Choose(TMenu::cSettingsWater);
  Type(Water().WaterWidthField.Gadget, "1024");
  Type(Water().WaterHeightField.Gadget, "1024");
  Type(Water().WaterFramesField.Gadget, "32");
  Type(Water().WaterWavesField.Gadget, "300");
  Type(Water().WaterWaveSizeMinField.Gadget, "48");
  Type(Water().WaterWaveSizeMaxField.Gadget, "96");
  Click(Water().WaterNextButton);
  Click(Blur().BlurGaussRadio);
  Type(Blur().BlurRadiusField.Gadget, "6");
  Click(Blur().BlurNextButton);
  Click(Draw().DrawNormalMapRadio);
  Click(Draw().DrawFinishButton);
  ASSERT_NE(program.CurrentTexture, nullptr);
  ASSERT_NE(program.CurrentTexture->Image, nullptr);
  ASSERT_EQ(program.CurrentTexture->Width, 1024);
  ASSERT_EQ(program.CurrentTexture->FilterRadius, 6);
  const std::uint64_t dialogs = PeakResidentBytes();
  ASSERT_GT(dialogs, 0u) << "no VmHWM in /proc/self/status";

  Choose(TMenu::cViewWerkbank);
  ASSERT_NO_FATAL_FAILURE(AwaitResult());
  ASSERT_NO_FATAL_FAILURE(Edit(Bench().StrengthField, "0.5"));
  EXPECT_EQ(Bench().LastStage(), LiveStage::kShading) << "went on from the dialogs' heights";
  const std::uint64_t reshaded = PeakResidentBytes();
  ASSERT_NO_FATAL_FAILURE(Edit(Bench().StrengthField, "0.8"));
  const std::uint64_t twice = PeakResidentBytes();
  std::printf("VmHWM after the dialogs %.0f MiB, after a reshade %.0f MiB (%.2fx), after a second %.0f MiB (%.2fx)\n",
              Mib(dialogs), Mib(reshaded), double(reshaded) / double(dialogs), Mib(twice),
              double(twice) / double(dialogs));
  EXPECT_LE(double(twice), 1.25 * double(dialogs));

  // Then new filtered heights, new waves and a filter again: each job
  // releases what it replaces as it starts, the texture on screen keeping
  // its image alone meanwhile.
  struct Change {
    const char* What;
    gui::Gadget Field;
    const char* Text;
    LiveStage From;
  };
  const Change changes[] = {
      {"a radius change", Bench().RadiusField, "7", LiveStage::kFilter},
      {"a Wellen change", Bench().WavesField, "301", LiveStage::kWater},
      {"a second radius change", Bench().RadiusField, "5", LiveStage::kFilter},
      {"a second Wellen change", Bench().WavesField, "300", LiveStage::kWater},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.What);
    ASSERT_NO_FATAL_FAILURE(Edit(c.Field, c.Text));
    EXPECT_EQ(Bench().LastStage(), c.From);
    EXPECT_FALSE(Bench().HeightsGone()) << "the result brought its heights";
    const std::uint64_t peak = PeakResidentBytes();
    std::printf("VmHWM after %s %.0f MiB (%.2fx)\n", c.What, Mib(peak), double(peak) / double(dialogs));
    EXPECT_LE(double(peak), 1.25 * double(dialogs));
  }
}

}  // namespace
}  // namespace vundral::ui
