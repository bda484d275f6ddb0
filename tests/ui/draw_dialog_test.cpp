/*
 * Drives the draw dialog through the UI fixture, reading gadget states, messages and requests back
 * from the fixture's toolkit. The tests cover how the dialog is built hidden, its first opening,
 * what each mode draws with its fields, cancelling, the colour requester, loading a reference
 * picture, and clamping typed light values. OpenDrawDialog creates and filters a texture so the
 * dialog is shown. Load scripts the file answer before clicking Laden, and Radios reads the four
 * mode radios in a fixed order. Each mode test opens the dialog afresh and then checks every
 * pixel, the status texts and the menus after drawing.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "io/image_io.h"
#include "tests/ui/ui_fixture.h"

namespace vundral::ui {
namespace {

using K = GadgetKind;

class DrawDialogTest : public UiTest {
 protected:
  // A texture created and filtered: the draw dialog is open.
  void OpenDrawDialog() {
    CreateTexture(12, 10, 2);
    BlurWith(Blur().BlurGaussRadio);
    // An ASSERT in a void helper only returns from the helper. The calling test carries on and
    // fails later if the dialog is not shown.
    ASSERT_TRUE(Shown(Draw().DrawWindow));
  }

  // A picture of one colour, written as PNG.
  std::string WritePicture(const std::string& name, int width, int height, Argb color) {
    TPixmap pixmap(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) pixmap.WritePixel(x, y, color);
    }
    const std::string path = dir / name;
    EXPECT_TRUE(SavePixmapAsPng(pixmap, path, 5, ExecutionContext{}).Ok());
    return path;
  }

  void Load(const std::string& path) {
    // The answer must be scripted before the click, because the click opens the file requester
    // that consumes it.
    tk.ScriptFileAnswer(path);
    Click(Draw().DrawLoadButton);
  }

  // Order: Heightmap, Normalmap, Textur, Referenztextur. For example, {0, 0, 1, 0} means Textur is
  // selected.
  std::vector<int> Radios() {
    return {tk.ButtonState(Draw().DrawHeightmapRadio), tk.ButtonState(Draw().DrawNormalMapRadio),
            tk.ButtonState(Draw().DrawTextureRadio), tk.ButtonState(Draw().DrawReferenceRadio)};
  }

  TempDir dir;
};

TEST_F(DrawDialogTest, BuildsEveryGadgetOfItsLayoutHidden) {
  const auto& window = tk.State(Draw().DrawWindow);
  EXPECT_EQ(std::make_tuple(window.Text, window.Width, window.Height, window.Style),
            std::make_tuple(std::string("Zeichnen"), 210, 490, 609));
  EXPECT_FALSE(window.Shown);
  ExpectLayout(tk, Draw().DrawWindow,
               {
                   {K::kButton, "Heightmap", "Zeichnen", 5, 5, 210, 20, 3},
                   {K::kPanel, "", "Zeichnen", 5, 20, 200, 45, 8},
                   {K::kLabel, "Max. Höhe:", "", 0, 5, 80, 22, 0},
                   {K::kTextField, "1.000", "", 150, 0, 40, 22, 0},
                   {K::kButton, "Normalmap", "Zeichnen", 5, 80, 210, 20, 3},
                   {K::kPanel, "", "Zeichnen", 5, 95, 200, 45, 8},
                   {K::kLabel, "Max. Ablenkung:", "", 0, 5, 100, 22, 0},
                   {K::kTextField, "1.000", "", 150, 0, 40, 22, 0},
                   {K::kButton, "Textur", "Zeichnen", 5, 155, 210, 20, 3},
                   {K::kPanel, "", "Zeichnen", 5, 170, 200, 135, 8},
                   {K::kLabel, "Max. Ablenkung:", "", 0, 5, 100, 22, 0},
                   {K::kTextField, "1.000", "", 150, 0, 40, 22, 0},
                   {K::kLabel, "Lichtposition:", "", 0, 35, 80, 22, 0},
                   {K::kLabel, ",", "", 140, 35, 10, 22, 0},
                   {K::kTextField, "0.200", "", 95, 30, 40, 22, 0},
                   {K::kTextField, "0.200", "", 150, 30, 40, 22, 0},
                   {K::kLabel, "Invertierte Lichtstärke:", "", 0, 65, 130, 22, 0},
                   {K::kTextField, "4.000", "", 150, 60, 40, 22, 0},
                   {K::kLabel, "Farben:", "", 0, 95, 80, 22, 0},
                   {K::kPanel, "", "", 95, 90, 40, 22, 3},
                   {K::kPanel, "", "", 150, 90, 40, 22, 3},
                   {K::kButton, "Referenztextur", "Zeichnen", 5, 320, 210, 20, 3},
                   {K::kPanel, "", "Zeichnen", 5, 335, 200, 115, 8},
                   {K::kLabel, "Max. Ablenkung:", "", 0, 5, 100, 22, 0},
                   {K::kTextField, "1.000", "", 150, 0, 40, 22, 0},
                   {K::kPanel, "", "", 5, 30, 60, 60, 1},
                   {K::kButton, "Laden", "", 70, 30, 120, 22, 8},
                   {K::kButton, "Abbrechen", "Zeichnen", 5, 460, 100, 22, 5},
                   {K::kButton, "Fertig", "Zeichnen", 105, 460, 100, 22, 4},
               });
  // Each field sits in the panel of its mode.
  auto& d = Draw();
  EXPECT_EQ(tk.State(d.DrawMaxHeightField.Gadget).Parent, d.DrawHeightmapPanel);
  EXPECT_EQ(tk.State(d.DrawNormalDeviationField.Gadget).Parent, d.DrawNormalMapPanel);
  EXPECT_EQ(tk.State(d.DrawLightXField.Gadget).Parent, d.DrawTexturePanel);
  EXPECT_EQ(tk.State(d.DrawLoadButton).Parent, d.DrawReferencePanel);

  struct Range {
    TDoubleTextField* Field;
    double Min, Max, Value;
  };
  const Range ranges[] = {
      {&d.DrawMaxHeightField, 0.0, 1.0, 1.0},
      {&d.DrawNormalDeviationField, 0.0, 1.0, 1.0},
      {&d.DrawTextureDeviationField, 0.0, 1.0, 1.0},
      {&d.DrawLightXField, -1.0, 1.0, 0.20000000298023224},
      {&d.DrawLightYField, -1.0, 1.0, 0.20000000298023224},
      {&d.DrawLightIntensityField, 0.10000000149011612, 20.0, 4.0},
      {&d.DrawReferenceDeviationField, 0.0, 1.0, 1.0},
  };
  // Exact equality is intended here, so the limits must hold these exact double values.
  for (const Range& r : ranges) {
    EXPECT_EQ(r.Field->MinVal, r.Min);
    EXPECT_EQ(r.Field->MaxVal, r.Max);
    EXPECT_EQ(r.Field->Value, r.Value);
  }
}

TEST_F(DrawDialogTest, FirstOpeningShowsTexturSelectedReferenceDisabledAndTheColours) {
  OpenDrawDialog();
  EXPECT_EQ(Radios(), (std::vector<int>{0, 0, 1, 0}));
  EXPECT_FALSE(Enabled(Draw().DrawReferenceRadio));
  // The swatch shows rgb 0, 136, 255, which is 0x00, 0x88, 0xFF. The program keeps the same colour
  // as 0xFF0088FF, with full alpha added.
  EXPECT_EQ(tk.State(Draw().DrawAmbientSwatch).Color, (gui::Rgb{0, 136, 255}));
  EXPECT_EQ(tk.State(Draw().DrawLightSwatch).Color, (gui::Rgb{255, 255, 255}));
  EXPECT_EQ(program.DrawAmbientColor, 0xFF0088FFu);
  EXPECT_EQ(program.DrawLightColor, 0xFFFFFFFFu);
  EXPECT_EQ(program.ReferenceImage, nullptr);
  EXPECT_FALSE(Enabled(program.MenuFile));
  EXPECT_FALSE(Enabled(program.MenuTexture));
  EXPECT_TRUE(Enabled(program.MenuItemDraw));
}

TEST_F(DrawDialogTest, EachModeCallsItsShadingWithItsFields) {
  const std::string picture = WritePicture("ref.png", 5, 3, 0xFF20C040);
  struct Case {
    const char* Name;
    gui::Gadget Radio;
    TDoubleTextField* Field;  // typed into before drawing, or null
    const char* Typed;
    const char* Status;
  };
  auto& d = Draw();
  // Textur and Referenztextur show the same status text. Only Heightmap and Normalmap type "0"
  // into their field, which makes their pictures predictable.
  const Case cases[] = {
      {"Heightmap", d.DrawHeightmapRadio, &d.DrawMaxHeightField, "0", "Zeichne Heightmap. Bitte warten..."},
      {"Normalmap", d.DrawNormalMapRadio, &d.DrawNormalDeviationField, "0", "Zeichne Normalmap. Bitte warten..."},
      {"Textur", d.DrawTextureRadio, nullptr, "", "Zeichne Textur. Bitte warten..."},
      {"Referenztextur", d.DrawReferenceRadio, nullptr, "", "Zeichne Textur. Bitte warten..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenDrawDialog();
    // The reference radio is disabled until a picture has loaded, so the picture must be loaded
    // before choosing that mode.
    if (c.Radio == d.DrawReferenceRadio) Load(picture);
    if (c.Field != nullptr) Type(c.Field->Gadget, c.Typed);
    const std::size_t statusBefore = tk.State(program.MainWindow).StatusHistory.size();
    const int redraws = tk.State(program.MainWindow).RedrawCount;
    DrawWith(c.Radio);

    const TWaterTexture& texture = *program.CurrentTexture;
    ASSERT_NE(texture.Image, nullptr);
    ASSERT_EQ(texture.Image->Frames(), 2);
    const auto& status = tk.State(program.MainWindow).StatusHistory;
    // The status line shows the mode's waiting text and is then cleared. Exactly these two entries
    // are added by one drawing.
    EXPECT_EQ(std::vector<std::string>(status.begin() + std::ptrdiff_t(statusBefore), status.end()),
              (std::vector<std::string>{c.Status, ""}));
    // The last progress value is -1.0, the value the test expects once drawing has finished.
    EXPECT_EQ(tk.State(program.MainWindow).ProgressHistory.back(), -1.0);
    EXPECT_EQ(tk.State(program.MainWindow).RedrawCount, redraws + 1);

    // What every pixel must be for the mode and its arguments.
    std::optional<Argb> everyPixel;
    if (c.Radio == d.DrawHeightmapRadio) {
      // With maximum height 0, every height draws as brightness 0, which is opaque black.
      everyPixel = 0xFF000000;  // brightness 0
      EXPECT_EQ(texture.MaxDeviation, 0.0) << "no slope map before a heightmap";
    } else if (c.Radio == d.DrawNormalMapRadio) {
      // Strength 0 gives the colour of a flat surface for every pixel, whatever the heights are.
      everyPixel = MakeArgb(255, 127, 127, 254);  // strength 0: flat everywhere
      EXPECT_GT(texture.MaxDeviation, 0.0);
    } else if (c.Radio == d.DrawTextureRadio) {
      EXPECT_GT(texture.MaxDeviation, 0.0);
      EXPECT_EQ(texture.DeviationFactor, 1.0);
      // The fields typed into on the way read their texts back: 0.200 is 0.2.
      EXPECT_EQ(texture.LightX, 0.2);
      EXPECT_EQ(texture.LightY, 0.2);
      EXPECT_EQ(texture.LightIntensity, 4.0);
      EXPECT_EQ(texture.ColorAmbient, 0xFF0088FFu);
      EXPECT_EQ(texture.ColorLight, 0xFFFFFFFFu);
    } else {
      // Because the picture has one colour, the unchanged expectation holds for every pixel,
      // whatever the slopes are.
      everyPixel = 0xFF20C040;  // a picture of one colour shows through unchanged
      EXPECT_GT(texture.MaxDeviation, 0.0);
    }
    if (everyPixel) {
      for (int f = 0; f < 2; ++f) {
        const TPixmap& frame = texture.Image->Frame(f);
        for (int y = 0; y < frame.Height(); ++y) {
          for (int x = 0; x < frame.Width(); ++x) ASSERT_EQ(frame.ReadPixel(x, y), *everyPixel);
        }
      }
    }

    // Drawing closes the dialog and enables the menus again, including both save items, which need
    // an image.
    EXPECT_FALSE(Shown(d.DrawWindow));
    EXPECT_TRUE(Enabled(program.MenuFile));
    EXPECT_TRUE(Enabled(program.MenuTexture));
    EXPECT_TRUE(Enabled(program.MenuItemSaveStrip));
    EXPECT_TRUE(Enabled(program.MenuItemSaveFrames));
    EXPECT_TRUE(Enabled(program.MenuItemDraw));
  }
}

TEST_F(DrawDialogTest, UntouchedDefaultsPassTheLightPositionInSinglePrecision) {
  // Nothing typed anywhere, so no field has read its text back.
  Choose(TMenu::cSettingsWater);
  Click(Water().WaterNextButton);
  Click(Blur().BlurNextButton);
  Click(Draw().DrawFinishButton);
  // This path goes through the menu and the Next buttons without typing. The light position
  // therefore keeps the float value, unlike the 0.2 expected in the mode test.
  const TWaterTexture& texture = *program.CurrentTexture;
  ASSERT_NE(texture.Image, nullptr);
  EXPECT_EQ(texture.LightX, 0.20000000298023224);
  EXPECT_EQ(texture.LightY, 0.20000000298023224);
  EXPECT_EQ(texture.LightIntensity, 4.0);
  EXPECT_EQ(texture.DeviationFactor, 1.0);
}

TEST_F(DrawDialogTest, CancelKeepsThePreviousImageAndSaveStates) {
  OpenDrawDialog();
  Click(Draw().DrawCancelButton);
  // The first cancel leaves the texture without an image, so Save Strip stays disabled.
  EXPECT_EQ(program.CurrentTexture->Image, nullptr);
  EXPECT_FALSE(Enabled(program.MenuItemSaveStrip));
  EXPECT_TRUE(Enabled(program.MenuFile));
  EXPECT_TRUE(Enabled(program.MenuTexture));
  EXPECT_FALSE(Shown(Draw().DrawWindow));

  Choose(TMenu::cSettingsDraw);
  DrawWith(Draw().DrawHeightmapRadio);
  const TImage* image = program.CurrentTexture->Image.get();
  Choose(TMenu::cSettingsDraw);
  Click(Draw().DrawNormalMapRadio);
  Click(Draw().DrawCancelButton);
  EXPECT_EQ(program.CurrentTexture->Image.get(), image);
  EXPECT_TRUE(Enabled(program.MenuItemSaveStrip));
  EXPECT_TRUE(Enabled(program.MenuItemSaveFrames));
  // The mode chosen before cancelling stays for the next opening.
  Choose(TMenu::cSettingsDraw);
  EXPECT_EQ(Radios(), (std::vector<int>{0, 1, 0, 0}));
}

TEST_F(DrawDialogTest, ChosenColourIsStoredWithFullAlphaAndCancelChangesNothing) {
  OpenDrawDialog();
  tk.ScriptColorAnswer(gui::Rgb{10, 20, 30});
  tk.ReleaseMouse(Draw().DrawAmbientSwatch);
  Pump();
  // The requester starts from the swatch's current colour. 10, 20, 30 is stored as 0xFF0A141E.
  EXPECT_EQ(tk.ColorRequests().back(), (gui::Rgb{0, 136, 255}));
  EXPECT_EQ(program.DrawAmbientColor, 0xFF0A141Eu);
  EXPECT_EQ(tk.State(Draw().DrawAmbientSwatch).Color, (gui::Rgb{10, 20, 30}));

  // With no answer the requester is cancelled, and both the stored colour and the swatch stay
  // white.
  tk.ScriptColorAnswer(std::nullopt);
  tk.ReleaseMouse(Draw().DrawLightSwatch);
  Pump();
  EXPECT_EQ(tk.ColorRequests().back(), (gui::Rgb{255, 255, 255}));
  EXPECT_EQ(program.DrawLightColor, 0xFFFFFFFFu);
  EXPECT_EQ(tk.State(Draw().DrawLightSwatch).Color, (gui::Rgb{255, 255, 255}));

  tk.ScriptColorAnswer(gui::Rgb{200, 0, 100});
  tk.ReleaseMouse(Draw().DrawLightSwatch);
  Pump();
  // rgb 200, 0, 100 is 0xC8, 0x00, 0x64, stored with alpha FF.
  EXPECT_EQ(program.DrawLightColor, 0xFFC80064u);

  // Textur draws with both colours; they stay for the next opening.
  DrawWith(Draw().DrawTextureRadio);
  EXPECT_EQ(program.CurrentTexture->ColorAmbient, 0xFF0A141Eu);
  EXPECT_EQ(program.CurrentTexture->ColorLight, 0xFFC80064u);
  Choose(TMenu::cSettingsDraw);
  EXPECT_EQ(tk.State(Draw().DrawAmbientSwatch).Color, (gui::Rgb{10, 20, 30}));
}

TEST_F(DrawDialogTest, LoadedPictureBecomesTheReferenceAndSelectsItsMode) {
  OpenDrawDialog();
  const std::string path = WritePicture("wide.png", 6, 2, 0xFF102030);
  Load(path);

  const gui::FileRequest& request = tk.FileRequests().back();
  EXPECT_EQ(request.Title, "Laden");
  EXPECT_EQ(request.Extensions, "bmp,png,jpg,jpeg");
  EXPECT_FALSE(request.Save);
  EXPECT_EQ(request.StartPath, "");

  ASSERT_NE(program.ReferenceImage, nullptr);
  EXPECT_EQ(program.ReferenceImage->Width(), 6);
  EXPECT_TRUE(Enabled(Draw().DrawReferenceRadio));
  // A picture that loads selects Referenztextur and enables its radio.
  EXPECT_EQ(Radios(), (std::vector<int>{0, 0, 0, 1}));
  const auto& preview = tk.State(Draw().DrawReferencePreview).PanelPixmap;
  ASSERT_TRUE(preview.has_value());
  EXPECT_EQ(std::make_tuple(preview->Width(), preview->Height()), std::make_tuple(6, 2));
  // (5, 1) is the bottom-right pixel of the 6 by 2 picture, so the preview has the picture's full
  // size.
  EXPECT_EQ(preview->ReadPixel(5, 1), 0xFF102030u);
  EXPECT_TRUE(tk.Messages().empty());
}

TEST_F(DrawDialogTest, PictureThatDoesNotLoadChangesNothing) {
  OpenDrawDialog();
  const std::string junk = dir / "junk.png";
  // The temporary stream writes plain text, so the file exists but is not a picture.
  std::ofstream(junk) << "not a picture";

  // Before any picture: Referenztextur stays disabled.
  Load(junk);
  ASSERT_EQ(tk.Messages().size(), 1u);
  EXPECT_EQ(tk.Messages()[0].Title, "Fehler beim Laden");
  // The message names the file that failed to load.
  EXPECT_NE(tk.Messages()[0].Text.find(junk), std::string::npos);
  EXPECT_EQ(program.ReferenceImage, nullptr);
  EXPECT_FALSE(Enabled(Draw().DrawReferenceRadio));
  EXPECT_EQ(Radios(), (std::vector<int>{0, 0, 1, 0}));
  EXPECT_FALSE(tk.State(Draw().DrawReferencePreview).PanelPixmap.has_value());

  // After a picture: it, its preview and the chosen mode stay.
  Load(WritePicture("good.png", 3, 3, 0xFF112233));
  const TImage* loaded = program.ReferenceImage.get();
  Click(Draw().DrawHeightmapRadio);
  Load(dir / "missing.bmp");
  ASSERT_EQ(tk.Messages().size(), 2u);
  EXPECT_NE(tk.Messages()[1].Text.find("missing.bmp"), std::string::npos);
  EXPECT_EQ(program.ReferenceImage.get(), loaded);
  EXPECT_TRUE(Enabled(Draw().DrawReferenceRadio));
  // The Heightmap choice made after the good picture loaded survives the failed load.
  EXPECT_EQ(Radios(), (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(tk.State(Draw().DrawReferencePreview).PanelPixmap->ReadPixel(0, 0), 0xFF112233u);

  // Cancelling the requester changes nothing either.
  Load("");
  EXPECT_EQ(tk.Messages().size(), 2u);
  EXPECT_EQ(program.ReferenceImage.get(), loaded);

  // Referenztextur still draws with the picture that loaded.
  DrawWith(Draw().DrawReferenceRadio);
  // Frame 1 of the drawn texture shows the good picture's colour at (4, 4), so the earlier
  // failures left the reference in place.
  EXPECT_EQ(program.CurrentTexture->Image->Frame(1).ReadPixel(4, 4), 0xFF112233u);
}

TEST_F(DrawDialogTest, LightValuesTypedOutsideTheirRangesAreClamped) {
  OpenDrawDialog();
  Type(Draw().DrawLightXField.Gadget, "5");
  Type(Draw().DrawLightYField.Gadget, "-3");
  Type(Draw().DrawLightIntensityField.Gadget, "0");
  DrawWith(Draw().DrawTextureRadio);
  // Typed 5 clamps to the maximum 1, -3 to the minimum -1, and 0 to the float 0.1. The field's
  // text is then rewritten as "0.100".
  EXPECT_EQ(program.CurrentTexture->LightX, 1.0);
  EXPECT_EQ(program.CurrentTexture->LightY, -1.0);
  EXPECT_EQ(program.CurrentTexture->LightIntensity, 0.10000000149011612);
  EXPECT_EQ(tk.GetText(Draw().DrawLightIntensityField.Gadget), "0.100");
}

}  // namespace
}  // namespace vundral::ui
