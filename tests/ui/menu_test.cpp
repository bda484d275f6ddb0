#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>

#include "app/cli/error_text.h"
#include "io/image_io.h"
#include "tests/ui/ui_fixture.h"
#include "messages/english_texts.h"

namespace vundral::ui {
namespace {

using MenuTest = UiTest;
// The interface in English.
class EnglishMenuTest : public UiTest {
 protected:
  EnglishMenuTest() : UiTest(EnglishTranslation()) {}
};

// The letter after "&" (lower case), or 0 when the text has none; "&&" is a
// literal ampersand.
char Mnemonic(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return char(std::tolower(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

// Alt+letter must reach one item: within the menu bar and within each menu,
// in German and in English (the translation file's words), every item has a
// mnemonic and no two share one, but for the German pair Wasser and
// Weichzeichner, which the menus were designed with.
TEST(MenuMnemonics, AreUniqueWithinEachMenuInBothLanguages) {
  const gui::Translation german{gui::Language::kGerman, {}};
  for (const gui::Translation* language : {&german, &EnglishTranslation()}) {
    SCOPED_TRACE(language == &german ? "German" : "English");
    ScriptedToolkit tk;
    Program program{tk, *language};
    TMain shell{program};
    std::map<gui::Gadget, std::map<char, std::string>> menus;  // parent -> mnemonic -> item
    int items = 0;
    for (gui::Gadget g : tk.Gadgets()) {
      const testing::GadgetState& state = tk.State(g);
      if (state.Kind != GadgetKind::kMenuItem || state.Text.empty()) continue;  // "" is a separator
      ++items;
      const char letter = Mnemonic(state.Text);
      EXPECT_NE(letter, 0) << state.Text << " has no mnemonic";
      const auto [at, added] = menus[state.Parent].emplace(letter, state.Text);
      // The one pair the German menus were designed with: Qt then cycles
      // between the two on Alt+W; it stays as it was made.
      const bool designed = language == &german && at->second == "&Wasser" && state.Text == "&Weichzeichner";
      EXPECT_TRUE(added || designed) << "\"" << state.Text << "\" and \"" << at->second << "\" share Alt+" << letter;
    }
    EXPECT_EQ(items, 32);  // with the view controls' 18 in the Ansicht menu
    EXPECT_EQ(menus.size(), 4u);  // the menu bar, Datei, Textur, Ansicht
  }
}

// The language is the Program's own value: a German program made while an
// English one runs, and the English one, each show their own words and
// numbers, the menus as the tool tips the parameter table's ranges make.
TEST_F(EnglishMenuTest, AProgramInEnglishBesideOneInGermanKeepsItsOwnWords) {
  ScriptedToolkit germanKit;
  Program inGerman{germanKit, gui::GermanTranslation()};
  TMain germanShell{inGerman};
  struct Shown {
    std::string File, Texture, IntensityRange;
  };
  auto shown = [](ScriptedToolkit& kit, Program& p) {
    return Shown{kit.State(p.MenuFile).Text, kit.State(p.MenuTexture).Text,
                 kit.State(p.DrawDialog->DrawLightIntensityField.Gadget).ToolTip};
  };
  const Shown german = shown(germanKit, inGerman);
  const Shown inEnglish = shown(tk, program);
  EXPECT_EQ(german.File, "&Datei");
  EXPECT_EQ(german.Texture, "&Textur");
  EXPECT_EQ(german.IntensityRange, "0,1 bis 20");
  EXPECT_EQ(inEnglish.File, "&File");
  EXPECT_EQ(inEnglish.Texture, "&Texture");
  EXPECT_EQ(inEnglish.IntensityRange, "0.1 to 20");
}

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
      // The Werkbank's menu, after the original ones.
      {"&Ansicht", 0, "", true},
      {"&Werkbank", TMenu::cViewWerkbank, "&Ansicht", true},
      {"", 0, "&Ansicht", true},
      {"&Rückgängig", TMenu::cViewUndo, "&Ansicht", false},
      {"Wieder&herstellen", TMenu::cViewRedo, "&Ansicht", false},
  };
  std::vector<gui::Gadget> menuItems;
  for (gui::Gadget g : tk.Gadgets()) {
    if (tk.State(g).Kind == GadgetKind::kMenuItem) menuItems.push_back(g);
  }
  // The original menus come first, then the Ansicht menu with the
  // Werkbank's items; the view controls follow in the same menu, after a
  // separator.
  ASSERT_GT(menuItems.size(), std::size(items));
  EXPECT_EQ(tk.State(program.MenuView).Text, "&Ansicht");
  EXPECT_EQ(tk.State(menuItems[std::size(items)]).Text, "");
  for (std::size_t i = std::size(items); i < menuItems.size(); ++i) {
    EXPECT_EQ(tk.State(menuItems[i]).Parent, program.MenuView) << tk.State(menuItems[i]).Text;
  }
  for (std::size_t i = 0; i < std::size(items); ++i) {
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

// A file of a few bytes that an export would replace.
void WriteMarker(const std::string& path) { std::ofstream(path) << "keep"; }
std::string Contents(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(MenuSaveTest, AsksOnceAboutTheFilesThatWillReallyBeWrittenBeforeWritingAny) {
  struct Case {
    const char* Name;
    int Tag;
    const char* Chosen;
    std::vector<std::string> Existing;  // made before the save
    const char* Named;                  // the file the question names; "" for no question
    std::vector<std::string> Written;   // written after "yes" (or without a question)
  };
  const Case cases[] = {
      // The chosen name is not written by Frames Speichern: nothing to ask.
      {"frames, chosen name exists", TMenu::cFileSaveFrames, "wave.png", {"wave.png"}, "",
       {"wave_0.png", "wave_1.png"}},
      {"frames, a frame exists", TMenu::cFileSaveFrames, "wave.png", {"wave.png", "wave_1.png"}, "wave_1.png",
       {"wave_0.png", "wave_1.png"}},
      // my.water loses its last four characters: my.w.png is written.
      {"strip, cut name exists", TMenu::cFileSaveStrip, "my.water", {"my.w.png"}, "my.w.png", {"my.w.png"}},
      {"strip, chosen name only", TMenu::cFileSaveStrip, "my.water", {"my.water"}, "", {"my.w.png"}},
  };
  for (bool yes : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (yes ? ", yes" : ", no"));
      for (const std::string& f : dir.Files()) std::filesystem::remove(f);
      for (const std::string& f : c.Existing) WriteMarker(f);
      const std::size_t asked = tk.Questions().size();
      const bool asks = std::string(c.Named) != "";
      if (asks) tk.ScriptQuestionAnswer(yes);
      tk.ScriptFileAnswer(c.Chosen);
      Choose(c.Tag);

      ASSERT_EQ(tk.Questions().size(), asked + (asks ? 1 : 0));
      if (asks) {
        const auto& q = tk.Questions().back();
        EXPECT_EQ(q.Parent, program.MainWindow);
        EXPECT_EQ(q.Title, c.Tag == TMenu::cFileSaveStrip ? "Strip speichern" : "Frames speichern");
        EXPECT_EQ(q.Text, "Die Datei \"" + std::string(c.Named) + "\" gibt es bereits.\nSoll sie ersetzt werden?");
      }
      for (const std::string& f : c.Existing) {
        const bool replaced = std::find(c.Written.begin(), c.Written.end(), f) != c.Written.end() && (yes || !asks);
        EXPECT_EQ(Contents(f) == "keep", !replaced) << f;
      }
      for (const std::string& f : c.Written) {
        EXPECT_EQ(std::filesystem::exists(f), yes || !asks || std::find(c.Existing.begin(), c.Existing.end(), f) != c.Existing.end())
            << f << ": nothing is written after \"no\"";
      }
    }
  }
  EXPECT_TRUE(tk.Messages().empty());
}

TEST_F(MenuTest, TheQuestionListsAFewOfManyExistingFramesAndHowManyMore) {
  TempDir dir;
  CreateTexture(4, 4, 12);
  BlurWith(Blur().BlurNoneRadio);
  DrawWith(Draw().DrawHeightmapRadio);
  for (int i = 0; i < 12; ++i) WriteMarker(dir / ("w_" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png"));
  tk.ScriptQuestionAnswer(false);
  tk.ScriptFileAnswer(dir / "w.png");
  Choose(TMenu::cFileSaveFrames);
  ASSERT_EQ(tk.Questions().size(), 1u);
  EXPECT_EQ(tk.Questions()[0].Text,
            "Diese 12 Dateien gibt es bereits:\nw_00.png\nw_01.png\nw_02.png\nw_03.png\nw_04.png\n"
            "und 7 weitere\nSollen sie ersetzt werden?");
  EXPECT_EQ(Contents(dir / "w_11.png"), "keep");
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
