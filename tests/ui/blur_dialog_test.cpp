/*
 * Tests the blur dialog against a scripted toolkit: how its window and gadgets are built, what
 * each filter choice does to the current texture's heightmaps, and how the menus change around it.
 * Each test reaches the dialog through the fixture, either by creating a texture or by choosing
 * the blur menu entry. "Weiter" applies the chosen filter and hands over to the draw dialog, and
 * "Abbrechen" closes the dialog. The chosen filter and radius carry over to the next time the
 * dialog opens.
 */
#include <gtest/gtest.h>

#include "tests/ui/ui_fixture.h"

namespace vundral::ui {
namespace {

using BlurDialogTest = UiTest;
using K = GadgetKind;

// Dereferences each frame's heightmap so that results are compared by value, not by pointer, which
// lets two separately filtered textures be compared; every frame must already have a heightmap.
std::vector<HeightField> Heights(const TWaterTexture& texture) {
  std::vector<HeightField> heights;
  for (const TFrame& frame : texture.Frame) heights.push_back(*frame.Heightmap);
  return heights;
}

TEST_F(BlurDialogTest, BuildsEveryGadgetOfItsLayoutHidden) {
  // The window is built at startup with all of its children but stays hidden until a texture is
  // made or the menu opens it.
  const auto& window = tk.State(Blur().BlurWindow);
  EXPECT_EQ(std::make_tuple(window.Text, window.Width, window.Height, window.Style),
            std::make_tuple(std::string("Weichzeichner"), 210, 155, 609));
  EXPECT_FALSE(window.Shown);
  ExpectLayout(tk, Blur().BlurWindow,
               {
                   {K::kPanel, "Weichzeichner", "Weichzeichner", 5, 5, 200, 110, 8},
                   {K::kButton, "Kein Weichzeichner", "Weichzeichner", 0, 0, 200, 22, 3},
                   {K::kButton, "Durchschnitt", "Weichzeichner", 0, 20, 200, 22, 3},
                   {K::kButton, "Gaussisch", "Weichzeichner", 0, 40, 200, 22, 3},
                   {K::kLabel, "Radius:", "Weichzeichner", 0, 70, 80, 22, 0},
                   {K::kTextField, "4", "Weichzeichner", 150, 65, 40, 22, 0},
                   {K::kButton, "Abbrechen", "Weichzeichner", 5, 125, 100, 22, 5},
                   {K::kButton, "Weiter", "Weichzeichner", 105, 125, 100, 22, 4},
               });
  // "Kein Weichzeichner" is the default choice, and the radius field accepts 1 to 100.
  EXPECT_EQ(tk.ButtonState(Blur().BlurNoneRadio), 1);
  EXPECT_EQ(tk.ButtonState(Blur().BlurAverageRadio), 0);
  EXPECT_EQ(tk.ButtonState(Blur().BlurGaussRadio), 0);
  EXPECT_EQ(Blur().BlurRadiusField.MinVal, 1);
  EXPECT_EQ(Blur().BlurRadiusField.MaxVal, 100);
}

// With no blur, the heightmap is the raw data itself and no wait message or progress is posted,
// but the height range is still worked out.
TEST_F(BlurDialogTest, NoBlurSharesTheRawHeightsWithoutWaitMessage) {
  CreateTexture(12, 10, 2);
  Type(Blur().BlurRadiusField.Gadget, "7");  // ignored by "Kein Weichzeichner"
  const std::size_t statusBefore = tk.State(program.MainWindow).StatusHistory.size();
  Click(Blur().BlurNextButton);

  for (const TFrame& frame : program.CurrentTexture->Frame) {
    // Pointer equality shows that no filtered copy was made.
    EXPECT_EQ(frame.Heightmap.get(), frame.RawData.get());
  }
  EXPECT_EQ(tk.State(program.MainWindow).StatusHistory.size(), statusBefore);
  EXPECT_GE(program.CurrentTexture->MinHeight, 0.0);
  EXPECT_GT(program.CurrentTexture->MaxHeight, 0.0);
}

// Each case clicks a radio, types a radius and presses "Weiter". The value that reaches the filter
// is the typed radius clamped to the field's 1..100 range, so "0" becomes 1 and "500" becomes 100.
TEST_F(BlurDialogTest, FiltersCallTheChosenMethodWithTheRadius) {
  struct Case {
    const char* Name;
    gui::Gadget Radio;
    const char* Radius;
    bool Gauss;
    int EngineRadius;
  };
  const Case cases[] = {
      {"Gaussisch", Blur().BlurGaussRadio, "3", true, 3},
      {"Durchschnitt", Blur().BlurAverageRadio, "2", false, 2},
      {"Durchschnitt, radius 0", Blur().BlurAverageRadio, "0", false, 1},
      {"Gaussisch, radius 500", Blur().BlurGaussRadio, "500", true, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CreateTexture(12, 10, 2);
    Click(c.Radio);
    Type(Blur().BlurRadiusField.Gadget, c.Radius);
    const std::size_t statusBefore = tk.State(program.MainWindow).StatusHistory.size();
    Click(Blur().BlurNextButton);
    EXPECT_EQ(Blur().BlurRadiusField.Value, c.EngineRadius);

    const auto& status = tk.State(program.MainWindow).StatusHistory;
    // The filter posts exactly two status texts: the wait message first, then an empty one that
    // clears it.
    EXPECT_EQ(std::vector<std::string>(status.begin() + std::ptrdiff_t(statusBefore), status.end()),
              (std::vector<std::string>{"Weichzeichnen. Bitte warten...", ""}));
    // A progress of -1 means the progress bar is hidden again after the step.
    EXPECT_EQ(tk.State(program.MainWindow).ProgressHistory.back(), -1.0);

    // The same filter called directly (on a copy sharing the fields: the
    // program's texture is the document's) gives the same heights.
    auto copy = program.CurrentTexture->SharingFields();
    ASSERT_TRUE(copy.Ok());
    TWaterTexture& texture = *copy.Value();
    const std::vector<HeightField> viaDialog = Heights(texture);
    // Unlike "Kein Weichzeichner", a real filter gives each frame its own heightmap, separate from
    // the raw data.
    EXPECT_NE(texture.Frame[0].Heightmap.get(), texture.Frame[0].RawData.get());
    // The other filter is applied first, and it must give different heights; otherwise the check
    // below could not tell the two filters apart.
    ASSERT_TRUE((c.Gauss ? texture.BlurAV(c.EngineRadius, ExecutionContext{})
                         : texture.BlurGauss(c.EngineRadius, ExecutionContext{}))
                    .Ok());
    EXPECT_NE(Heights(texture), viaDialog) << "the other filter gives the same heights";
    // The chosen filter, applied after the other one, still matches the dialog's result, so its
    // output does not depend on the filter that ran before it.
    ASSERT_TRUE((c.Gauss ? texture.BlurGauss(c.EngineRadius, ExecutionContext{})
                         : texture.BlurAV(c.EngineRadius, ExecutionContext{}))
                    .Ok());
    EXPECT_EQ(Heights(texture), viaDialog);
    // "Weiter" has opened the draw dialog. Cancelling it closes every dialog so that the next case
    // can create a fresh texture.
    Click(Draw().DrawCancelButton);
  }
}

TEST_F(BlurDialogTest, KeepsTheLastChoiceAndRadiusForTheNextOpening) {
  // Creating a texture ends with the blur dialog open, which is why its gadgets can be clicked
  // right away.
  CreateTexture(8, 8, 1);
  Click(Blur().BlurGaussRadio);
  Type(Blur().BlurRadiusField.Gadget, "9");
  Click(Blur().BlurCancelButton);

  CreateTexture(8, 8, 1);
  EXPECT_EQ(tk.ButtonState(Blur().BlurGaussRadio), 1);
  EXPECT_EQ(tk.ButtonState(Blur().BlurNoneRadio), 0);
  EXPECT_EQ(tk.GetText(Blur().BlurRadiusField.Gadget), "9");
}

TEST_F(BlurDialogTest, MenuStatesAtOpeningCancellingAndHandingOver) {
  CreateTexture(8, 8, 1);
  // Cancelling right after creation leaves the texture unfiltered.
  Click(Blur().BlurCancelButton);
  EXPECT_FALSE(Shown(Blur().BlurWindow));
  EXPECT_TRUE(Enabled(program.MenuFile));
  EXPECT_TRUE(Enabled(program.MenuTexture));
  EXPECT_TRUE(Enabled(program.MenuItemBlur));
  EXPECT_FALSE(Enabled(program.MenuItemDraw));
  EXPECT_FALSE(Enabled(program.MenuItemSaveStrip));
  EXPECT_FALSE(Enabled(program.MenuItemSaveFrames));
  EXPECT_EQ(program.CurrentTexture->Frame[0].Heightmap, nullptr);

  Choose(TMenu::cSettingsBlur);
  EXPECT_TRUE(Shown(Blur().BlurWindow));
  EXPECT_FALSE(Enabled(program.MenuFile));
  EXPECT_FALSE(Enabled(program.MenuTexture));

  Click(Blur().BlurNextButton);
  EXPECT_FALSE(Shown(Blur().BlurWindow));
  EXPECT_TRUE(Shown(Draw().DrawWindow));
  EXPECT_FALSE(Enabled(program.MenuFile));
  EXPECT_FALSE(Enabled(program.MenuTexture));
  EXPECT_TRUE(Enabled(program.MenuItemDraw));
  EXPECT_FALSE(Enabled(program.MenuItemSaveStrip));
}

// Filtering a texture that was already drawn keeps its image. Cancelling the draw dialog
// afterwards leaves the strip and frame save entries usable.
TEST_F(BlurDialogTest, FilteringADrawnTextureAgainKeepsItsImageUntilDrawnAgain) {
  MakeDrawnTexture(8, 8, 2);
  const TImage* image = program.CurrentTexture->Image.get();
  Choose(TMenu::cSettingsBlur);
  BlurWith(Blur().BlurAverageRadio);
  Click(Draw().DrawCancelButton);
  EXPECT_EQ(program.CurrentTexture->Image.get(), image);
  EXPECT_TRUE(tk.IsChoosable(program.MenuItemSaveStrip));
  EXPECT_TRUE(tk.IsChoosable(program.MenuItemSaveFrames));
}

}  // namespace
}  // namespace vundral::ui
