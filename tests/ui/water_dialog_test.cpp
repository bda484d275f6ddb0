/*
 * Tests the water dialog on the scripted toolkit through the UiTest fixture, driving it with
 * Choose, Type and Click and reading back state from tk. They cover the dialog's hidden window and
 * layout, the ranges of its fields, and the menu states set on opening and cancelling. They also
 * check how typed values are clamped, kept or refilled from the current texture. Last, they check
 * how Weiter either builds a texture and hands over to the blur dialog or refuses one too large
 * for memory.
 */
#include <gtest/gtest.h>

#include "tests/ui/ui_fixture.h"

namespace vundral::ui {
namespace {

using WaterDialogTest = UiTest;
using K = GadgetKind;

// Checked before any menu is chosen, so the window exists from construction yet stays hidden. Each
// layout row names a gadget's kind, text and parent: the three panels hang off the Wasser window,
// and the labels and fields hang off their panel.
TEST_F(WaterDialogTest, BuildsEveryGadgetOfItsLayoutHidden) {
  const auto& window = tk.State(Water().WaterWindow);
  EXPECT_EQ(window.Text, "Wasser");
  EXPECT_EQ(std::make_tuple(window.Width, window.Height, window.Style, window.Parent),
            std::make_tuple(210, 290, 609, program.MainWindow));
  EXPECT_FALSE(window.Shown);
  ExpectLayout(tk, Water().WaterWindow,
               {
                   {K::kPanel, "Animation", "Wasser", 5, 5, 200, 80, 8},
                   {K::kLabel, "Grösse:", "Animation", 0, 5, 80, 22, 0},
                   {K::kLabel, "x", "Animation", 140, 5, 10, 22, 0},
                   {K::kTextField, "128", "Animation", 95, 0, 40, 22, 0},
                   {K::kTextField, "128", "Animation", 150, 0, 40, 22, 0},
                   {K::kLabel, "Frames:", "Animation", 0, 35, 80, 22, 0},
                   {K::kTextField, "8", "Animation", 150, 30, 40, 22, 0},
                   {K::kPanel, "Wellen", "Wasser", 5, 90, 200, 80, 8},
                   {K::kLabel, "Anzahl:", "Wellen", 0, 5, 80, 22, 0},
                   {K::kTextField, "50", "Wellen", 150, 0, 40, 22, 0},
                   {K::kLabel, "Grösse:", "Wellen", 0, 35, 80, 22, 0},
                   {K::kLabel, "-", "Wellen", 140, 35, 10, 22, 0},
                   {K::kTextField, "32", "Wellen", 95, 30, 40, 22, 0},
                   {K::kTextField, "64", "Wellen", 150, 30, 40, 22, 0},
                   {K::kPanel, "Bewegung", "Wasser", 5, 175, 200, 80, 8},
                   {K::kLabel, "Geschwindigkeit:", "Bewegung", 0, 5, 90, 22, 0},
                   {K::kLabel, "-", "Bewegung", 140, 5, 10, 22, 0},
                   {K::kTextField, "1.000", "Bewegung", 95, 0, 40, 22, 0},
                   {K::kTextField, "2.000", "Bewegung", 150, 0, 40, 22, 0},
                   {K::kLabel, "Richtung:", "Bewegung", 0, 35, 80, 22, 0},
                   {K::kLabel, "-", "Bewegung", 140, 35, 10, 22, 0},
                   {K::kTextField, "0", "Bewegung", 95, 30, 40, 22, 0},
                   {K::kTextField, "360", "Bewegung", 150, 30, 40, 22, 0},
                   {K::kButton, "Abbrechen", "Wasser", 5, 265, 100, 22, 5},
                   {K::kButton, "Weiter", "Wasser", 105, 265, 100, 22, 4},
               });
}

// Bounds are held as double so that the integer and the double fields compare through the same
// EXPECT_EQ.
TEST_F(WaterDialogTest, FieldsHaveTheirRanges) {
  struct Range {
    const char* Name;
    double Min, Max;
  };
  auto& w = Water();
  const std::pair<TIntTextField*, Range> ints[] = {
      {&w.WaterWidthField, {"width", 1, 4096}},
      {&w.WaterHeightField, {"height", 1, 4096}},
      {&w.WaterFramesField, {"frames", 1, 256}},
      {&w.WaterWavesField, {"waves", 1, 99999}},
      {&w.WaterWaveSizeMinField, {"size min", 1, 4096}},
      {&w.WaterWaveSizeMaxField, {"size max", 1, 4096}},
      {&w.WaterWaveDirectionMinField, {"direction min", -360, 360}},
      {&w.WaterWaveDirectionMaxField, {"direction max", -360, 360}},
  };
  // The streamed name is the only clue to which of the eight fields failed.
  for (const auto& [field, range] : ints) {
    EXPECT_EQ(field->MinVal, range.Min) << range.Name;
    EXPECT_EQ(field->MaxVal, range.Max) << range.Name;
  }
  // Both speed fields are doubles sharing the range 0 to 100.
  for (TDoubleTextField* field : {&w.WaterWaveSpeedMinField, &w.WaterWaveSpeedMaxField}) {
    EXPECT_EQ(field->MinVal, 0.0);
    EXPECT_EQ(field->MaxVal, 100.0);
  }
}

// While the dialog is open, the File and Texture menus are disabled. The Blur item is disabled
// before opening and stays so, because no texture exists yet.
TEST_F(WaterDialogTest, OpeningAndCancellingSetTheMenus) {
  Choose(TMenu::cSettingsWater);
  EXPECT_TRUE(Shown(Water().WaterWindow));
  EXPECT_FALSE(Enabled(program.MenuFile));
  EXPECT_FALSE(Enabled(program.MenuTexture));
  EXPECT_FALSE(Enabled(program.MenuItemBlur));  // unchanged
  EXPECT_FALSE(Enabled(program.MenuItemDraw));

  // Taken just before cancelling, so that exactly one redraw can be charged to the cancel.
  const int redraws = tk.State(program.MainWindow).RedrawCount;
  Click(Water().WaterCancelButton);
  EXPECT_FALSE(Shown(Water().WaterWindow));
  EXPECT_TRUE(Enabled(program.MenuFile));
  EXPECT_TRUE(Enabled(program.MenuTexture));
  EXPECT_FALSE(Enabled(program.MenuItemBlur));
  EXPECT_EQ(tk.State(program.MainWindow).RedrawCount, redraws + 1);
  // Cancelling builds no texture.
  EXPECT_EQ(program.CurrentTexture, nullptr);
}

// Out-of-range text is clamped when the dialog is cancelled: width 5000 becomes the maximum 4096,
// and frames 0 becomes the minimum 1. With no texture yet, reopening shows these clamped values
// rather than resetting them.
TEST_F(WaterDialogTest, EditsSurviveCancellingUntilATextureExists) {
  Choose(TMenu::cSettingsWater);
  Type(Water().WaterWidthField.Gadget, "5000");
  Type(Water().WaterFramesField.Gadget, "0");
  Type(Water().WaterWaveSpeedMaxField.Gadget, "2.5");
  Click(Water().WaterCancelButton);
  EXPECT_EQ(Water().WaterWidthField.Value, 4096);
  EXPECT_EQ(Water().WaterFramesField.Value, 1);

  Choose(TMenu::cSettingsWater);
  EXPECT_EQ(tk.GetText(Water().WaterWidthField.Gadget), "4096");
  EXPECT_EQ(tk.GetText(Water().WaterFramesField.Gadget), "1");
  // Double fields are written back with three decimals, so 2.5 reads as "2.500", like the layout's
  // "1.000".
  EXPECT_EQ(tk.GetText(Water().WaterWaveSpeedMaxField.Gadget), "2.500");
  Click(Water().WaterCancelButton);
}

// Every value lies inside its range, but each min/max pair is reversed (size 9 to 5, speed 2.5 to
// 0.5, direction 360 to 0). This shows that Weiter neither swaps nor rejects such pairs.
TEST_F(WaterDialogTest, PassesTheValuesAsTypedAndRefillsFromTheTexture) {
  Choose(TMenu::cSettingsWater);
  struct Typed {
    TIntTextField* Int;
    TDoubleTextField* Real;
    const char* Text;
  };
  auto& w = Water();
  const Typed typed[] = {
      {&w.WaterWidthField, nullptr, "24"},        {&w.WaterHeightField, nullptr, "12"},
      {&w.WaterFramesField, nullptr, "3"},        {&w.WaterWavesField, nullptr, "7"},
      {&w.WaterWaveSizeMinField, nullptr, "9"},   {&w.WaterWaveSizeMaxField, nullptr, "5"},
      {nullptr, &w.WaterWaveSpeedMinField, "2.5"}, {nullptr, &w.WaterWaveSpeedMaxField, "0.5"},
      {&w.WaterWaveDirectionMinField, nullptr, "360"}, {&w.WaterWaveDirectionMaxField, nullptr, "0"},
  };
  // Each row sets exactly one of Int or Real, so the gadget comes from whichever pointer is
  // non-null.
  for (const Typed& t : typed) Type(t.Int ? t.Int->Gadget : t.Real->Gadget, t.Text);
  Click(w.WaterNextButton);

  // Reversed ranges go to the engine unchanged.
  const TWaterTexture& texture = *program.CurrentTexture;
  EXPECT_EQ(texture.Width, 24);
  EXPECT_EQ(texture.Height, 12);
  EXPECT_EQ(texture.Frames, 3);
  EXPECT_EQ(texture.Waves, 7);
  EXPECT_EQ(texture.WaveSizeMin, 9);
  EXPECT_EQ(texture.WaveSizeMax, 5);
  EXPECT_EQ(texture.WaveSpeedMin, 2.5);
  EXPECT_EQ(texture.WaveSpeedMax, 0.5);
  EXPECT_EQ(texture.WaveDirectionMin, 360);
  EXPECT_EQ(texture.WaveDirectionMax, 0);
  // The frame and wave vectors are sized by Frames (3) and Waves (7).
  EXPECT_EQ(texture.Frame.size(), 3u);
  EXPECT_EQ(texture.Wave.size(), 7u);

  // Edits made after the texture exists are replaced by its values on opening.
  Click(Blur().BlurCancelButton);
  // The blur dialog opened by Weiter was cancelled first. The 99 typed into width is then
  // discarded, because reopening refills every field from the existing texture.
  Choose(TMenu::cSettingsWater);
  Type(w.WaterWidthField.Gadget, "99");
  Click(w.WaterCancelButton);
  Choose(TMenu::cSettingsWater);
  for (const Typed& t : typed) {
    const gui::Gadget g = t.Int ? t.Int->Gadget : t.Real->Gadget;
    // Integer fields show their typed text again. Double fields are compared against
    // FormatRealText of the parsed number, so "2.5" expects that formatter's output.
    EXPECT_EQ(tk.GetText(g), t.Int ? t.Text : FormatRealText(std::stod(t.Text)));
  }
  // The field's stored Value is reset as well, not only its text.
  EXPECT_EQ(w.WaterWidthField.Value, 24);
}

// Status shows the wait message and is then cleared. Every progress value before the last is a
// fraction from 0 to 1, and the final -1.0 ends the bar, as the Werkbank tests treat -1 as hidden.
TEST_F(WaterDialogTest, NewTextureHandsOverToTheBlurDialogWithWaitMessageAndProgress) {
  CreateTexture(16, 16, 2);
  ASSERT_NE(program.CurrentTexture, nullptr);
  const auto& window = tk.State(program.MainWindow);
  EXPECT_EQ(window.StatusHistory,
            (std::vector<std::string>{"Berechne Wasser. Bitte warten...", ""}));
  ASSERT_FALSE(window.ProgressHistory.empty());
  EXPECT_EQ(window.ProgressHistory.back(), -1.0);
  for (std::size_t i = 0; i + 1 < window.ProgressHistory.size(); ++i) {
    EXPECT_GE(window.ProgressHistory[i], 0.0);
    EXPECT_LE(window.ProgressHistory[i], 1.0);
  }
  // The raw heights are made; nothing is filtered yet.
  bool anyHeight = false;
  // Heightmap stays null because filtering belongs to the blur dialog. A single nonzero raw height
  // proves the waves were computed.
  for (const TFrame& frame : program.CurrentTexture->Frame) {
    EXPECT_EQ(frame.Heightmap, nullptr);
    for (double h : *frame.RawData) anyHeight = anyHeight || h != 0.0;
  }
  EXPECT_TRUE(anyHeight);

  // Among the items checked, only Blur is enabled, so the user must go on through the blur dialog.
  EXPECT_FALSE(Shown(Water().WaterWindow));
  EXPECT_TRUE(Shown(Blur().BlurWindow));
  EXPECT_FALSE(Enabled(program.MenuFile));
  EXPECT_FALSE(Enabled(program.MenuTexture));
  EXPECT_TRUE(Enabled(program.MenuItemBlur));
  EXPECT_FALSE(Enabled(program.MenuItemDraw));
  EXPECT_FALSE(Enabled(program.MenuItemSaveFrames));
  EXPECT_FALSE(Enabled(program.MenuItemSaveStrip));
}

// MakeDrawnTexture leaves a texture with an image and the draw and save items enabled. A new
// texture replaces it entirely, comes without an image, and disables those items again.
TEST_F(WaterDialogTest, NewTextureReplacesADrawnOneAndItsMenuStates) {
  MakeDrawnTexture();
  const TWaterTexture* old = program.CurrentTexture.get();
  ASSERT_TRUE(Enabled(program.MenuItemSaveStrip));
  ASSERT_TRUE(Enabled(program.MenuItemDraw));

  CreateTexture(8, 8, 1);
  EXPECT_NE(program.CurrentTexture.get(), old);
  EXPECT_EQ(program.CurrentTexture->Image, nullptr);
  EXPECT_TRUE(Enabled(program.MenuItemBlur));
  EXPECT_FALSE(Enabled(program.MenuItemDraw));
  EXPECT_FALSE(Enabled(program.MenuItemSaveFrames));
  EXPECT_FALSE(Enabled(program.MenuItemSaveStrip));

  // With the log cleared, one timer tick draws five canvas operations. The fourth (index 3) is the
  // no-texture text, because the new texture has no image yet.
  tk.ClearCanvasLog();
  tk.Tick(shell.Timer);
  Pump();
  ASSERT_EQ(tk.CanvasLog().size(), 5u);
  EXPECT_EQ(tk.CanvasLog()[3].Text, "Noch keine Textur erzeugt");
}

// 4096 × 4096 × 256 is 2^32 texels, and the expected 96,0 GiB comes to 24 bytes for each of them.
// No machine running the test is assumed to have that much memory free.
TEST_F(WaterDialogTest, TextureTooLargeForMemoryKeepsEverythingAndTheDialogOpen) {
  MakeDrawnTexture(8, 8, 2);
  const TWaterTexture* previous = program.CurrentTexture.get();
  const TImage* previousImage = previous->Image.get();

  Choose(TMenu::cSettingsWater);
  Type(Water().WaterWidthField.Gadget, "4096");
  Type(Water().WaterHeightField.Gadget, "4096");
  Type(Water().WaterFramesField.Gadget, "256");
  Click(Water().WaterNextButton);

  // The refusal is a single message box, shown once.
  ASSERT_EQ(tk.Messages().size(), 1u);
  const auto& message = tk.Messages()[0];
  EXPECT_EQ(message.Title, "Zu wenig Speicher");
  EXPECT_NE(message.Text.find("4096 × 4096"), std::string::npos) << message.Text;
  EXPECT_NE(message.Text.find("256 Frames"), std::string::npos) << message.Text;
  // One German sentence with German numbers: "... reicht der Speicher nicht:
  // benötigt 96,0 GiB, verfügbar 22,7 GiB."
  const std::string start = "Für eine Textur von 4096 × 4096 Texeln mit 256 Frames reicht der Speicher nicht: "
                            "benötigt 96,0 GiB, verfügbar ";
  // The available amount depends on the machine, so only the text up to "verfügbar " is fixed.
  EXPECT_EQ(message.Text.substr(0, start.size()), start) << message.Text;
  EXPECT_EQ(message.Text.find('\n'), std::string::npos) << message.Text;
  EXPECT_EQ(message.Text.back(), '.');
  EXPECT_NE(message.Text.find(" GiB."), std::string::npos) << message.Text;
  // The only '.' after the fixed prefix must be the closing one, which forces the available figure
  // to use a decimal comma.
  EXPECT_EQ(message.Text.find_first_of(".", start.size()), message.Text.size() - 1) << "a decimal comma" << message.Text;

  // A refused texture replaces nothing: the texture and its image are the very same objects.
  EXPECT_EQ(program.CurrentTexture.get(), previous);
  EXPECT_EQ(program.CurrentTexture->Image.get(), previousImage);
  EXPECT_TRUE(Shown(Water().WaterWindow));
  EXPECT_FALSE(Shown(Blur().BlurWindow));
  // The typed text stays as typed, neither clamped nor refilled.
  EXPECT_EQ(tk.GetText(Water().WaterFramesField.Gadget), "256");
  // The status line is cleared and the progress bar ends hidden, as after a success.
  EXPECT_EQ(tk.StatusText(program.MainWindow), "");
  EXPECT_EQ(tk.State(program.MainWindow).ProgressHistory.back(), -1.0);
  // The menus stay as the open dialog left them.
  EXPECT_FALSE(Enabled(program.MenuFile));
  EXPECT_FALSE(Enabled(program.MenuTexture));
  // The draw and save items stay enabled because the old drawn texture is kept.
  EXPECT_TRUE(Enabled(program.MenuItemDraw));
  EXPECT_TRUE(Enabled(program.MenuItemSaveStrip));
  EXPECT_TRUE(Enabled(program.MenuItemSaveFrames));

  // The preview still shows the previous drawing.
  tk.ClearCanvasLog();
  tk.Tick(shell.Timer);
  Pump();
  // A kFrame operation drawing the previous image proves the preview still plays the old drawing.
  bool drewFrame = false;
  for (const CanvasOp& op : tk.CanvasLog()) {
    drewFrame = drewFrame || (op.Op == CanvasOp::Kind::kFrame && op.Image == previousImage);
  }
  EXPECT_TRUE(drewFrame);

  // Smaller values then go through.
  Type(Water().WaterWidthField.Gadget, "8");
  Type(Water().WaterHeightField.Gadget, "8");
  Type(Water().WaterFramesField.Gadget, "1");
  // 8 × 8 × 1 passes the memory check, replaces the texture and opens the blur dialog.
  Click(Water().WaterNextButton);
  EXPECT_NE(program.CurrentTexture.get(), previous);
  EXPECT_TRUE(Shown(Blur().BlurWindow));
}

}  // namespace
}  // namespace vundral::ui
