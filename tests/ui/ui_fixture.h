// A fresh user interface on the scripted toolkit for every test, with the
// steps a user takes to walk the pipeline.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scripted_toolkit.h"
#include "ui/commands.h"
#include "ui/number_text.h"
#include "ui/menu.h"
#include "ui/program.h"
#include "ui/settings_blur.h"
#include "ui/settings_draw.h"
#include "ui/settings_water.h"
#include "ui/werkbank.h"
#include "ui/shell.h"

namespace vundral::ui {

using testing::CanvasOp;
using testing::GadgetKind;
using testing::ScriptedToolkit;

class UiTest : public ::testing::Test {
 protected:
  // The interface in German, as the program starts; a test of the English
  // one passes its translation (ui::EnglishTranslation()).
  UiTest() = default;
  explicit UiTest(const gui::Translation& words) : program{tk, words} {}

  ScriptedToolkit tk;
  Program program{tk, gui::GermanTranslation()};
  TMain shell{program};

  TSettingsWater& Water() { return *program.WaterDialog; }
  TSettingsBlur& Blur() { return *program.BlurDialog; }
  TSettingsDraw& Draw() { return *program.DrawDialog; }

  // Runs the main loop until the queue is empty and every job has ended.
  void Pump() {
    while (tk.HasPendingEvents()) Step();
    ExpectTimerTold();
  }
  // Runs the main loop until only running jobs are left: their ends are
  // not waited for.
  void RunAllButTheJobs() {
    while (tk.PendingEvents() > tk.RunningJobs()) Step();
  }
  // One event, after which the menus show what the program's state allows:
  // a change that was not told (Program::StateChanged) leaves them behind.
  void Step() {
    shell.RunOnce();
    ExpectEnablementTold();
  }
  void ExpectEnablementTold() {
    const CommandState state = StateOf(program);
    // Allocation-free while it holds: the out-of-memory tests count the
    // program's allocations through it.
    program.Commands.VisitEnablement(state, [this](gui::Gadget gadget, bool enabled) {
      EXPECT_EQ(tk.State(gadget).Enabled, enabled)
          << "\"" << tk.State(gadget).Text << "\" does not follow the program's state";
    });
    if (program.Werkbank) {
      EXPECT_EQ(tk.State(program.Werkbank->Dock).Enabled, !state.DialogOpen) << "the Werkbank's panel";
    }
  }
  // Once nothing runs any more (a job's thread may end between events),
  // the timer ticks exactly while something moves.
  void ExpectTimerTold() {
    EXPECT_EQ(tk.State(shell.Timer).Running, shell.TimerWanted()) << "the timer was not told";
  }
  void Choose(int tag) {
    tk.ChooseMenu(tag);
    Pump();
  }
  void Click(gui::Gadget button) {
    tk.Click(button);
    Pump();
  }
  void Type(gui::Gadget field, const std::string& text) {
    tk.Type(field, text);
    Pump();
  }

  // Textur > Wasser with the given values typed, then "Weiter".
  void CreateTexture(int width, int height, int frames, int waves = 8) {
    Choose(TMenu::cSettingsWater);
    FillWaterAndGoOn(width, height, frames, waves);
  }
  // In the open water dialog: the values typed, then "Weiter".
  void FillWaterAndGoOn(int width, int height, int frames, int waves = 8) {
    Type(Water().WaterWidthField.Gadget, std::to_string(width));
    Type(Water().WaterHeightField.Gadget, std::to_string(height));
    Type(Water().WaterFramesField.Gadget, std::to_string(frames));
    Type(Water().WaterWavesField.Gadget, std::to_string(waves));
    Type(Water().WaterWaveSizeMinField.Gadget, "2");
    Type(Water().WaterWaveSizeMaxField.Gadget, std::to_string(std::max(2, width / 2)));
    Click(Water().WaterNextButton);
  }
  // From the open blur dialog: the radio chosen, "Weiter".
  void BlurWith(gui::Gadget radio) {
    Click(radio);
    Click(Blur().BlurNextButton);
  }
  // From the open draw dialog: the radio chosen, "Fertig".
  void DrawWith(gui::Gadget radio) {
    Click(radio);
    Click(Draw().DrawFinishButton);
  }
  // A small texture through all three dialogs: created, unfiltered, drawn as
  // a heightmap; the save commands are enabled afterwards.
  void MakeDrawnTexture(int width = 8, int height = 8, int frames = 2) {
    CreateTexture(width, height, frames);
    BlurWith(Blur().BlurNoneRadio);
    DrawWith(Draw().DrawHeightmapRadio);
  }

  bool Enabled(gui::Gadget g) const { return tk.State(g).Enabled; }
  bool Shown(gui::Gadget g) const { return tk.State(g).Shown; }
};

// Every gadget inside the window (at any depth), in creation order.
inline std::vector<gui::Gadget> GadgetsInside(const ScriptedToolkit& tk, gui::Gadget window) {
  std::vector<gui::Gadget> inside;
  for (gui::Gadget g : tk.Gadgets()) {
    for (gui::Gadget p = tk.State(g).Parent; p != gui::kNoGadget; p = tk.State(p).Parent) {
      if (p == window) {
        inside.push_back(g);
        break;
      }
    }
  }
  return inside;
}

// One row of a dialog's layout table.
struct GadgetRow {
  GadgetKind Kind;
  std::string Text;
  std::string ParentText;  // the text of the parent gadget
  int X, Y, Width, Height, Style;
};

// Compares the gadgets inside the window with the rows, in creation order.
inline void ExpectLayout(const ScriptedToolkit& tk, gui::Gadget window,
                         const std::vector<GadgetRow>& rows) {
  const std::vector<gui::Gadget> inside = GadgetsInside(tk, window);
  ASSERT_EQ(inside.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("gadget " + std::to_string(i) + " \"" + rows[i].Text + "\"");
    const auto& s = tk.State(inside[i]);
    EXPECT_EQ(s.Kind, rows[i].Kind);
    EXPECT_EQ(s.Text, rows[i].Text);
    EXPECT_EQ(tk.State(s.Parent).Text, rows[i].ParentText);
    EXPECT_EQ(s.X, rows[i].X);
    EXPECT_EQ(s.Y, rows[i].Y);
    EXPECT_EQ(s.Width, rows[i].Width);
    EXPECT_EQ(s.Height, rows[i].Height);
    EXPECT_EQ(s.Style, rows[i].Style);
  }
}

// A folder of its own for the files a test writes; removed afterwards.
class TempDir {
 public:
  TempDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("vundral_ui_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
      if (entry.is_regular_file()) names.push_back(std::filesystem::relative(entry.path(), path_).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

}  // namespace vundral::ui
