/*
 * Tests two tables that the interface is built from. The command table ties each tagged menu item
 * to a command and to an enablement rule. The rule is evaluated against a CommandState that
 * StateOf reads from the program. The parameter table gives the dialogs' number fields their
 * ranges, defaults and range tool tips, and it decides through Takes whether an export choice is
 * accepted given the draw mode, the picture format and the depth. The pipeline tests re-check
 * every tagged item after each step from start to export.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/parameters.h"
#include "tests/ui/ui_fixture.h"
#include "ui/commands.h"
#include "ui/parameter_field.h"
#include "ui/settings_export.h"
#include "ui/view_menu.h"

namespace vundral::ui {
namespace {

class CommandTableTest : public UiTest {
 protected:
  // Every menu item with a tag is one row of the table, and its enablement
  // is exactly what the row's rule says for the program's state now.
  void ExpectItemsFollowTheirRows(const std::string& when) {
    SCOPED_TRACE(when);
    // The state is taken once, so that every item in this pass is checked against the same
    // snapshot.
    const CommandState state = StateOf(program);
    int rows = 0;
    for (gui::Gadget g : tk.Gadgets()) {
      const testing::GadgetState& s = tk.State(g);
      // Separators and other untagged items have tag 0 and are not rows.
      if (s.Kind != GadgetKind::kMenuItem || s.Tag == 0) continue;
      ++rows;
      SCOPED_TRACE(s.Text);
      // Asserted first because Find's result is dereferenced two lines below.
      ASSERT_NE(program.Commands.Find(s.Tag), nullptr);
      // The table's map from tag to gadget must give back this very item.
      EXPECT_EQ(program.Commands.ItemOf(s.Tag), g);
      EXPECT_EQ(program.Commands.Find(s.Tag)->Text, s.Text);
      EXPECT_EQ(s.Enabled, program.Commands.Enabled(s.Tag, state));
    }
    EXPECT_EQ(rows, 29);  // 32 items less the three separators
  }
};

// After each step along the pipeline, every tagged item's enablement is re-checked: water, blur,
// draw, pause and export.
TEST_F(CommandTableTest, EveryItemIsARowAndIsEnabledByItsRuleAlongThePipeline) {
  ExpectItemsFollowTheirRows("at start");
  Choose(TMenu::cSettingsWater);
  ExpectItemsFollowTheirRows("water dialog open");
  FillWaterAndGoOn(8, 8, 2);
  ExpectItemsFollowTheirRows("blur dialog open after creating");
  BlurWith(Blur().BlurNoneRadio);
  ExpectItemsFollowTheirRows("draw dialog open after filtering");
  DrawWith(Draw().DrawHeightmapRadio);
  ExpectItemsFollowTheirRows("drawn");
  Choose(TViewMenu::cViewPause);
  ExpectItemsFollowTheirRows("paused");
  // Once playback is paused, the next-frame entry is available.
  EXPECT_TRUE(Enabled(program.Commands.ItemOf(TViewMenu::cViewNextFrame)));
  Choose(TMenu::cFileExport);
  ExpectItemsFollowTheirRows("export dialog open");
  // An open export dialog holds the program, so the File menu is greyed out.
  EXPECT_FALSE(Enabled(program.MenuFile));
}

TEST_F(CommandTableTest, TheStateIsReadFromTheProgramInOnePlace) {
  // Before anything is made, the Made flag is clear. A fully drawn texture sets Made, Filtered and
  // Drawn and no other flag.
  EXPECT_FALSE(StateOf(program).Made);
  MakeDrawnTexture();
  CommandState state = StateOf(program);
  EXPECT_TRUE(state.Made && state.Filtered && state.Drawn);
  EXPECT_FALSE(state.DialogOpen || state.JobRunning || state.Paused);
  Choose(TMenu::cSettingsBlur);
  EXPECT_TRUE(StateOf(program).DialogOpen);
}

TEST(CommandTable, RunsTheRowOfATagAndEnablesOnlyItemsWithARule) {
  ScriptedToolkit tk;
  const gui::Gadget window = tk.CreateWindow("w", 0, 0, 100, 100, gui::kNoGadget, 0);
  CommandTable table;
  // A menu's own rule works like an item's rule: this one enables the menu unless a dialog is
  // open.
  const gui::Gadget menu = table.AddMenu(tk, window, "&Menu", [](const CommandState& s) { return !s.DialogOpen; });
  int ran = 0;
  // The two commands add different amounts, so the total of 11 shows that each ran exactly once.
  const gui::Gadget always = table.Add(tk, menu, Command(7, "&Always", [&ran] { ran += 1; }));
  const gui::Gadget drawn = table.Add(tk, menu,
                                      Command(8, "&Drawn", [&ran] { ran += 10; })
                                          .When([](const CommandState& s) { return s.Drawn; })
                                          .Keys("Ctrl+D", Command::KeyScope::kWindow));
  // As made: the rules against a program that has made nothing.
  EXPECT_TRUE(tk.State(menu).Enabled);
  EXPECT_TRUE(tk.State(always).Enabled);
  EXPECT_FALSE(tk.State(drawn).Enabled);
  EXPECT_EQ(tk.State(drawn).Shortcut, "Ctrl+D");

  // Run does not look at enablement: tag 8 runs while its item is disabled. An unknown tag (9)
  // returns false and runs nothing.
  EXPECT_TRUE(table.Run(8));
  EXPECT_TRUE(table.Run(7));
  EXPECT_FALSE(table.Run(9));
  EXPECT_EQ(ran, 11);

  // Apply re-evaluates every rule. With DialogOpen set the menu turns off, and with Drawn set the
  // Drawn item turns on.
  table.Apply(tk, CommandState{.Drawn = true, .DialogOpen = true});
  EXPECT_FALSE(tk.State(menu).Enabled);
  EXPECT_TRUE(tk.State(drawn).Enabled);
  // An item without a rule is left as its owner set it.
  tk.Disable(always);
  // An empty state restores the menu and turns off the Drawn item, but leaves the item that has no
  // rule exactly as it was.
  table.Apply(tk, CommandState{});
  EXPECT_FALSE(tk.State(always).Enabled);
  EXPECT_TRUE(tk.State(menu).Enabled);
  EXPECT_FALSE(tk.State(drawn).Enabled);
}

// --- the dialogs' fields from the parameter table ---

using ParameterFieldTest = UiTest;

// Each int field must show the table's range and default. Its lower bound is 0 when the parameter
// has FileTakesZero set, and the table's Min otherwise. The text it shows must match its value.
TEST_F(ParameterFieldTest, EveryDialogFieldHasTheTablesRangeAndDefault) {
  TSettingsExport& exp = *program.ExportDialog;
  struct IntCase {
    const char* Key;
    const TIntTextField& Field;
  };
  const IntCase ints[] = {
      {"width", Water().WaterWidthField},           {"height", Water().WaterHeightField},
      {"frames", Water().WaterFramesField},         {"waves", Water().WaterWavesField},
      {"size_min", Water().WaterWaveSizeMinField},  {"size_max", Water().WaterWaveSizeMaxField},
      {"direction_min", Water().WaterWaveDirectionMinField}, {"direction_max", Water().WaterWaveDirectionMaxField},
      {"radius", Blur().BlurRadiusField},           {"columns", exp.ExportColumnsField},
      {"rows", exp.ExportRowsField},                {"gutter", exp.ExportGutterField},
      {"preview_tiles", exp.ExportTilesField},      {"preview_fps", exp.ExportFpsField},
  };
  // A default-constructed TextureSettings provides the expected starting values.
  const TextureSettings defaults;
  for (const IntCase& c : ints) {
    SCOPED_TRACE(c.Key);
    const settings::Parameter& p = *settings::FindByKey(c.Key);
    EXPECT_EQ(c.Field.MinVal, p.FileTakesZero ? 0 : std::int32_t(p.Min));
    EXPECT_EQ(c.Field.MaxVal, std::int32_t(p.Max));
    EXPECT_EQ(c.Field.Value, std::get<long long>(p.Get(defaults)));
    EXPECT_EQ(tk.GetText(c.Field.Gadget), std::to_string(c.Field.Value));
  }
  struct RealCase {
    const char* Key;
    const TDoubleTextField& Field;
  };
  // The four draw strength fields are all checked against the single "strength" row.
  const RealCase reals[] = {
      {"speed_min", Water().WaterWaveSpeedMinField},   {"speed_max", Water().WaterWaveSpeedMaxField},
      {"strength", Draw().DrawMaxHeightField},         {"strength", Draw().DrawNormalDeviationField},
      {"strength", Draw().DrawTextureDeviationField},  {"strength", Draw().DrawReferenceDeviationField},
      {"light_x", Draw().DrawLightXField},             {"light_y", Draw().DrawLightYField},
      {"intensity", Draw().DrawLightIntensityField},   {"lit_x", exp.ExportLitXField},
      {"lit_y", exp.ExportLitYField},
  };
  for (const RealCase& c : reals) {
    SCOPED_TRACE(c.Key);
    const settings::Parameter& p = *settings::FindByKey(c.Key);
    // For real fields, only the upper bound and the default are checked here. The lower bounds are
    // checked separately below.
    EXPECT_EQ(c.Field.MaxVal, p.Max);
    EXPECT_EQ(c.Field.Value, std::get<double>(p.Get(defaults)));
  }
  // The values the dialogs always had: single-precision light position and
  // lower intensity bound, which the table holds as well.
  EXPECT_EQ(Draw().DrawLightXField.Value, double(0.2f));
  EXPECT_EQ(Draw().DrawLightIntensityField.MinVal, double(0.1f));
  EXPECT_EQ(Water().WaterWaveSpeedMinField.MinVal, 0.0);
  // The tool tip tells the range, in the interface's number format.
  EXPECT_EQ(tk.State(Water().WaterWidthField.Gadget).ToolTip, "1 bis 4096");
  // The tool tip writes real numbers with a decimal comma.
  EXPECT_EQ(tk.State(Draw().DrawLightIntensityField.Gadget).ToolTip, "0,1 bis 20");
  EXPECT_EQ(tk.State(exp.ExportColumnsField.Gadget).ToolTip, "0 bis 256");
}

// Takes applies one change to settings set up with a given draw mode, format and depth, and
// reports whether the change under the given key is accepted. For example, a depth of 16 is
// accepted for heightmaps and caustics saved as PNG, but not for normal maps or for OpenEXR.
TEST(ParameterField, AChoiceIsTakenExactlyWhenFindConflictTakesIt) {
  using Change = std::function<void(TextureSettings&)>;
  const Change depth16 = [](TextureSettings& s) { s.Export.Depth = 16; };
  const Change exr = [](TextureSettings& s) { s.Export.Format = PictureFormat::kExr; };
  const Change motion8 = [](TextureSettings& s) {
    s.Export.MotionVectors = true;
    s.Export.MotionDepth = 8;
  };
  const Change lit = [](TextureSettings& s) { s.Export.PreviewShows = vundral::PreviewView::kLit; };
  struct Case {
    DrawMode Mode;
    PictureFormat Format;
    int Depth;
    const Change* Try;
    const char* Key;
    bool Taken;
  };
  const Case cases[] = {
      {DrawMode::kHeightmap, PictureFormat::kPng, 8, &depth16, "depth", true},
      {DrawMode::kCaustics, PictureFormat::kPng, 8, &depth16, "depth", true},
      {DrawMode::kNormalMap, PictureFormat::kPng, 8, &depth16, "depth", false},
      {DrawMode::kHeightmap, PictureFormat::kExr, 8, &depth16, "depth", false},
      {DrawMode::kHeightmap, PictureFormat::kPng, 8, &exr, "format", true},
      // 16 bits chosen beforehand: OpenEXR is still offered, the 16 bits give way.
      {DrawMode::kHeightmap, PictureFormat::kPng, 16, &exr, "format", true},
      {DrawMode::kTexture, PictureFormat::kPng, 8, &exr, "format", false},
      {DrawMode::kHeightmap, PictureFormat::kPng, 8, &motion8, "motion_vectors.depth", true},
      {DrawMode::kHeightmap, PictureFormat::kExr, 8, &motion8, "motion_vectors.depth", false},
      {DrawMode::kNormalMap, PictureFormat::kPng, 8, &lit, "preview_view", true},
      {DrawMode::kHeightmap, PictureFormat::kPng, 8, &lit, "preview_view", false},
  };
  for (const Case& c : cases) {
    // Enums are printed as their integer values so that a failing case can be told apart in the
    // trace.
    SCOPED_TRACE(std::string(c.Key) + " mode " + std::to_string(int(c.Mode)) + " format " +
                 std::to_string(int(c.Format)) + " depth " + std::to_string(c.Depth));
    // Each case starts from fresh defaults with only mode, format and depth set, so one case
    // cannot leak into the next.
    TextureSettings s;
    s.Pipeline.Draw.Mode = c.Mode;
    s.Export.Format = c.Format;
    s.Export.Depth = c.Depth;
    EXPECT_EQ(Takes(s, *c.Try, c.Key), c.Taken);
  }
}

}  // namespace
}  // namespace vundral::ui
