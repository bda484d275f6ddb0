#include <gtest/gtest.h>

#include <unistd.h>

#include "app/cli/error_text.h"
#include "platform/image/image_io.h"
#include "tests/ui/ui_fixture.h"

namespace vundral::ui {
namespace {

using MenuTest = UiTest;

TEST_F(MenuTest, BuildsTheMenuBarWithOnlyExitLoadingAndWaterChoosableAtStart) {
  struct Item {
    const char* Text;
    int Tag;
    const char* Parent;  // "" for the menu bar of the main window
    bool Choosable;
  };
  const Item items[] = {
      {"&Datei", 0, "", true},
      {"&Frames Speichern...", TMenu::cFileSaveFrames, "&Datei", false},
      {"&Strip Speichern...", TMenu::cFileSaveStrip, "&Datei", false},
      {"E&xportieren...", TMenu::cFileExport, "&Datei", false},
      {"Einstellungen &laden...", TMenu::cFileLoadSettings, "&Datei", true},
      {"", 0, "&Datei", true},
      {"Be&enden", TMenu::cFileExit, "&Datei", true},
      {"&Textur", 0, "", true},
      {"&Wasser", TMenu::cSettingsWater, "&Textur", true},
      {"&Weichzeichner", TMenu::cSettingsBlur, "&Textur", false},
      {"&Zeichnen", TMenu::cSettingsDraw, "&Textur", false},
  };
  std::vector<gui::Gadget> menuItems;
  for (gui::Gadget g : tk.Gadgets()) {
    if (tk.State(g).Kind == GadgetKind::kMenuItem) menuItems.push_back(g);
  }
  ASSERT_EQ(menuItems.size(), std::size(items));
  for (std::size_t i = 0; i < menuItems.size(); ++i) {
    SCOPED_TRACE(items[i].Text);
    const auto& s = tk.State(menuItems[i]);
    EXPECT_EQ(s.Text, items[i].Text);
    EXPECT_EQ(s.Tag, items[i].Tag);
    const gui::Gadget parent =
        std::string(items[i].Parent).empty() ? program.MainWindow
                                             : tk.Find(GadgetKind::kMenuItem, items[i].Parent);
    EXPECT_EQ(s.Parent, parent);
    EXPECT_EQ(tk.IsChoosable(menuItems[i]), items[i].Choosable);
  }
  EXPECT_EQ(program.MenuFile, menuItems[0]);
  EXPECT_EQ(program.MenuItemSaveFrames, menuItems[1]);
  EXPECT_EQ(program.MenuItemSaveStrip, menuItems[2]);
  EXPECT_EQ(program.MenuItemExport, menuItems[3]);
  EXPECT_EQ(program.MenuItemLoadSettings, menuItems[4]);
  EXPECT_EQ(program.MenuTexture, menuItems[7]);
  EXPECT_EQ(program.MenuItemBlur, menuItems[9]);
  EXPECT_EQ(program.MenuItemDraw, menuItems[10]);
  EXPECT_EQ(tk.State(program.MainWindow).MenuUpdates, 1);
}

TEST_F(MenuTest, ExitEndsTheProgramWithCodeZero) {
  tk.ChooseMenu(TMenu::cFileExit);
  try {
    shell.RunOnce();
    FAIL() << "the program did not end";
  } catch (const gui::ExitRequest& exit) {
    EXPECT_EQ(exit.Code, 0);
  }
}

TEST_F(MenuTest, DialogCommandsOpenTheirDialogs) {
  Choose(TMenu::cSettingsWater);
  EXPECT_TRUE(Shown(Water().WaterWindow));
  Click(Water().WaterCancelButton);

  MakeDrawnTexture();
  Choose(TMenu::cSettingsBlur);
  EXPECT_TRUE(Shown(Blur().BlurWindow));
  EXPECT_FALSE(Shown(Draw().DrawWindow));
  Click(Blur().BlurCancelButton);
  Choose(TMenu::cSettingsDraw);
  EXPECT_TRUE(Shown(Draw().DrawWindow));
  EXPECT_FALSE(Shown(Blur().BlurWindow));
}

// Runs in a folder of its own, so that the prefixes cut down to nothing
// write into it as well.
class MenuSaveTest : public MenuTest {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    MakeDrawnTexture(8, 4, 2);
    tk.ClearTextLog();
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  TempDir dir;

 private:
  std::filesystem::path previous_;
};

TEST_F(MenuSaveTest, CutsTheLastFourCharactersOfTheChosenPath) {
  struct Case {
    const char* Chosen;
    const char* StripFile;
    std::vector<std::string> FrameFiles;
  };
  std::filesystem::create_directory("textures");
  const Case cases[] = {
      {"wave.png", "wave.png", {"wave_0.png", "wave_1.png"}},
      {"textures/wave.png", "textures/wave.png", {"textures/wave_0.png", "textures/wave_1.png"}},
      {"wave.bmp", "wave.png", {"wave_0.png", "wave_1.png"}},  // the other extension goes
      {"wave", ".png", {"_0.png", "_1.png"}},                  // four characters go, whatever they are
      {"a.pn", ".png", {"_0.png", "_1.png"}},                  // four or fewer leave nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Chosen);
    tk.ScriptFileAnswer(c.Chosen);
    Choose(TMenu::cFileSaveStrip);
    EXPECT_EQ(dir.Files(), std::vector<std::string>{c.StripFile});
    std::filesystem::remove(c.StripFile);

    tk.ScriptFileAnswer(c.Chosen);
    Choose(TMenu::cFileSaveFrames);
    EXPECT_EQ(dir.Files(), c.FrameFiles);
    for (const std::string& f : c.FrameFiles) std::filesystem::remove(f);
  }
  EXPECT_TRUE(tk.Messages().empty());

  const auto& requests = tk.FileRequests();
  ASSERT_EQ(requests.size(), 2 * std::size(cases));
  EXPECT_EQ(requests[0].Title, "Strip speichern");
  EXPECT_EQ(requests[1].Title, "Frames speichern");
  for (const gui::FileRequest& r : requests) {
    EXPECT_EQ(r.Extensions, "png");
    EXPECT_TRUE(r.Save);
    EXPECT_EQ(r.StartPath, "");
  }
  // The progress bar is hidden again after every save.
  EXPECT_EQ(tk.State(program.MainWindow).ProgressHistory.back(), -1.0);
}

TEST_F(MenuSaveTest, CancelledRequesterWritesNothing) {
  for (int tag : {TMenu::cFileSaveStrip, TMenu::cFileSaveFrames}) {
    tk.ScriptFileAnswer("");
    Choose(tag);
  }
  EXPECT_EQ(tk.FileRequests().size(), 2u);
  EXPECT_TRUE(dir.Files().empty());
  EXPECT_TRUE(tk.Messages().empty());
}

TEST_F(MenuSaveTest, FailedSaveIsShownWithFileAndReason) {
  const TImage* image = program.CurrentTexture->Image.get();
  tk.ScriptFileAnswer("missing/wave.png");
  Choose(TMenu::cFileSaveStrip);
  tk.ScriptFileAnswer("missing/wave.png");
  Choose(TMenu::cFileSaveFrames);

  ASSERT_EQ(tk.Messages().size(), 2u);
  for (const auto& m : tk.Messages()) {
    EXPECT_EQ(m.Title, "Fehler beim Speichern");
    EXPECT_EQ(m.Parent, program.MainWindow);
    EXPECT_NE(m.Text.find("nicht gespeichert werden: "), std::string::npos) << m.Text;
    EXPECT_GT(m.Text.size(), m.Text.find(": ") + 2) << "no reason in: " << m.Text;
  }
  EXPECT_NE(tk.Messages()[0].Text.find("missing/wave.png"), std::string::npos);
  EXPECT_NE(tk.Messages()[1].Text.find("missing/wave"), std::string::npos);
  // Nothing else changes.
  EXPECT_EQ(program.CurrentTexture->Image.get(), image);
  EXPECT_TRUE(tk.IsChoosable(program.MenuItemSaveStrip));
  EXPECT_TRUE(dir.Files().empty());
}

TEST_F(MenuTest, DefaultTextureDrawnAsHeightmapSavesAsAStripOfEightFrames) {
  TempDir dir;
  Choose(TMenu::cSettingsWater);
  Click(Water().WaterNextButton);
  ASSERT_NE(program.CurrentTexture, nullptr);
  EXPECT_EQ(program.CurrentTexture->Width, 128);
  BlurWith(Blur().BlurGaussRadio);
  DrawWith(Draw().DrawHeightmapRadio);

  tk.ScriptFileAnswer(dir / "wave.png");
  Choose(TMenu::cFileSaveStrip);
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"wave.png"});
  auto strip = LoadImage(dir / "wave.png");
  ASSERT_TRUE(strip.Ok()) << EnglishText(strip);
  EXPECT_EQ(strip.Value()->Width(), 1024);
  EXPECT_EQ(strip.Value()->Height(), 128);
  // Frame 3 sits in its own columns of the strip, grey and opaque.
  const TPixmap& frame3 = program.CurrentTexture->Image->Frame(3);
  for (int y = 0; y < 128; y += 17) {
    for (int x = 0; x < 128; x += 13) {
      const Argb pixel = strip.Value()->Frame(0).ReadPixel(3 * 128 + x, y);
      ASSERT_EQ(pixel, frame3.ReadPixel(x, y));
      ASSERT_EQ(AlphaOf(pixel), 255u);
      ASSERT_EQ(RedOf(pixel), BlueOf(pixel));
    }
  }
}

}  // namespace
}  // namespace vundral::ui
