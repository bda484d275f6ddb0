// Folder and file names with spaces and letters beyond ASCII, as a file
// requester hands them over (UTF-8): the reference picture loads from such
// a path and both save commands write there.
#include <gtest/gtest.h>

#include "app/cli/error_text.h"
#include "io/image_io.h"
#include "tests/ui/ui_fixture.h"

namespace vundral::ui {
namespace {

class UnicodePathTest : public UiTest {
 protected:
  TempDir dir;
  std::string folder = dir / "Wasser Übung";
};

TEST_F(UnicodePathTest, PictureLoadsAndBothSaveCommandsWrite) {
  std::filesystem::create_directories(folder);
  TPixmap pixels(5, 3);
  pixels.WritePixel(4, 2, MakeArgb(255, 1, 2, 3));
  ASSERT_TRUE(SavePixmapAsPng(pixels, folder + "/Bild ä.png", 5, ExecutionContext{}));

  CreateTexture(8, 8, 2);
  Click(Blur().BlurNextButton);
  tk.ScriptFileAnswer(folder + "/Bild ä.png");
  Click(Draw().DrawLoadButton);
  ASSERT_TRUE(tk.Messages().empty()) << tk.Messages()[0].Text;
  ASSERT_NE(program.ReferenceImage, nullptr);
  EXPECT_EQ(program.ReferenceImage->Frame(0).ReadPixel(4, 2), MakeArgb(255, 1, 2, 3));
  DrawWith(Draw().DrawReferenceRadio);

  tk.ScriptFileAnswer(folder + "/wäve.png");
  Choose(TMenu::cFileSaveStrip);
  tk.ScriptFileAnswer(folder + "/wäve.png");
  Choose(TMenu::cFileSaveFrames);
  EXPECT_TRUE(tk.Messages().empty());
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"Wasser Übung/Bild ä.png", "Wasser Übung/wäve.png",
                                                   "Wasser Übung/wäve_0.png", "Wasser Übung/wäve_1.png"}));
  auto strip = LoadImage(folder + "/wäve.png");
  ASSERT_TRUE(strip.Ok()) << EnglishText(strip);
  EXPECT_EQ(strip.Value()->Width(), 16);
}

// A typed name keeps its own extension when it has one; the four characters
// the save commands cut are characters, so a non-ASCII extension goes whole
// and the file names stay valid UTF-8.
TEST_F(UnicodePathTest, AnExtensionOfNonAsciiCharactersIsCutWhole) {
  std::filesystem::create_directories(folder);
  CreateTexture(8, 8, 2);
  Click(Blur().BlurNextButton);
  DrawWith(Draw().DrawHeightmapRadio);
  tk.ScriptFileAnswer(folder + "/Welle.\xE2\x82\xAC" "ab");  // Welle.€ab
  Choose(TMenu::cFileSaveStrip);
  tk.ScriptFileAnswer(folder + "/Meer.\xC3\xA4\xC3\xB6\xC3\xBC");  // Meer.äöü
  Choose(TMenu::cFileSaveFrames);
  EXPECT_TRUE(tk.Messages().empty());
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"Wasser Übung/Meer_0.png", "Wasser Übung/Meer_1.png",
                                                   "Wasser Übung/Welle.png"}));
}

}  // namespace
}  // namespace vundral::ui
