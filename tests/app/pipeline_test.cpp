// The whole tool end to end on real widgets: the menu, the three dialogs and
// the save command, checked against the command-line tool, which runs the
// same pipeline from its options.
#include <QRadioButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app_fixture.h"

namespace vundral::app {
namespace {

class PipelineTest : public AppTest {
 protected:
  QWidget* WaterWindow() { return Widget(Water().WaterWindow); }
  QWidget* BlurWindow() { return Widget(Blur().BlurWindow); }
  QWidget* DrawWindow() { return Widget(Draw().DrawWindow); }

  // Datei > Strip Speichern... with the requester answering name in the
  // test's folder; the path of the file written.
  std::string SaveStripAs(const std::string& name) {
    fileAnswer = Path(name);
    const std::size_t asked = fileRequests.size();
    Choose("&Datei", "&Strip Speichern...");
    EXPECT_EQ(fileRequests.size(), asked + 1);
    if (fileRequests.size() == asked + 1) {
      const gui::FileRequest& request = fileRequests.back();
      EXPECT_EQ(request.Title, "Strip speichern");
      EXPECT_EQ(request.Extensions, "png");
      EXPECT_TRUE(request.Save);
      EXPECT_EQ(request.StartPath, "");
    }
    return fileAnswer;
  }
};

// The bit depth and colour type bytes of a PNG file's IHDR chunk.
std::pair<int, int> PngDepthAndColourType(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (bytes.size() < 26) return {-1, -1};
  return {std::uint8_t(bytes[24]), std::uint8_t(bytes[25])};
}

TEST_F(PipelineTest, TheRoadOfOneRequestWritesTheStripTheCommandLineToolWrites) {
  Choose("&Textur", "&Wasser");
  ASSERT_TRUE(WaitActive(Water().WaterWindow));
  EXPECT_EQ(Menus(), (MenuStates{.Exit = true, .Water = true})) << "Datei and Textur closed while it is open";
  Click(Button(WaterWindow(), "Weiter"));
  ASSERT_TRUE(WaitActive(Blur().BlurWindow));
  EXPECT_FALSE(WaterWindow()->isVisible());
  ASSERT_NE(program.CurrentTexture, nullptr);
  EXPECT_EQ(program.CurrentTexture->Width, 128);
  EXPECT_EQ(program.CurrentTexture->Frames, 8);
  EXPECT_EQ(program.CurrentTexture->Waves, 50);

  auto* gauss = qobject_cast<QRadioButton*>(Button(BlurWindow(), "Gaussisch"));
  Click(gauss);
  ASSERT_TRUE(gauss->isChecked());
  EXPECT_FALSE(Button(BlurWindow(), "Kein Weichzeichner")->isChecked()) << "the radios choose among themselves";
  EXPECT_EQ(qobject_cast<QLineEdit*>(Widget(Blur().BlurRadiusField.Gadget))->text(), QStringLiteral("4"));
  Click(Button(BlurWindow(), "Weiter"));
  ASSERT_TRUE(WaitActive(Draw().DrawWindow));
  EXPECT_FALSE(BlurWindow()->isVisible());

  Click(Button(DrawWindow(), "Heightmap"));
  EXPECT_FALSE(Button(DrawWindow(), "Textur")->isChecked());
  Click(Button(DrawWindow(), "Fertig"));
  EXPECT_FALSE(DrawWindow()->isVisible());
  EXPECT_EQ(Menus(), (MenuStates{.File = true, .Texture = true, .SaveFrames = true, .SaveStrip = true,
                                 .Exit = true, .Water = true, .Blur = true, .Draw = true}));
  ASSERT_TRUE(RunUntil([this] { return ShownFrame(Canvas()) >= 0; })) << "the preview shows the texture";

  const std::string wave = SaveStripAs("wave.png");
  ASSERT_TRUE(std::filesystem::exists(wave));
  EXPECT_EQ(PngDepthAndColourType(wave), std::make_pair(8, 6)) << "8-bit RGBA";
  ASSERT_EQ(RunCli("--blur gauss --radius 4 --mode heightmap -o '" + Path("cli.png") + "'"), 0);
  ExpectSamePicture(wave, Path("cli.png"), 1024, 128);
}

TEST_F(PipelineTest, TheTexturModeAfterTypingIntoAFieldDrawsWhatTheCommandLineToolDraws) {
  Choose("&Textur", "&Wasser");
  ASSERT_TRUE(WaitActive(Water().WaterWindow));
  Click(Button(WaterWindow(), "Weiter"));
  ASSERT_TRUE(WaitActive(Blur().BlurWindow));
  EXPECT_TRUE(Button(BlurWindow(), "Kein Weichzeichner")->isChecked());
  Click(Button(BlurWindow(), "Weiter"));
  ASSERT_TRUE(WaitActive(Draw().DrawWindow));
  ASSERT_TRUE(Button(DrawWindow(), "Textur")->isChecked()) << "the first opening shows Textur";

  TypeInto(Draw().DrawTextureDeviationField.Gadget, "0.5");
  // Leaving the field by clicking "Fertig" reads every field back before
  // the click is handled: 0.5 is drawn, and the light position becomes the
  // 0.2 its text shows.
  Click(Button(DrawWindow(), "Fertig"));
  ASSERT_FALSE(DrawWindow()->isVisible());
  EXPECT_EQ(qobject_cast<QLineEdit*>(Widget(Draw().DrawTextureDeviationField.Gadget))->text(),
            QStringLiteral("0.500"));
  EXPECT_EQ(program.CurrentTexture->DeviationFactor, 0.5);
  EXPECT_EQ(program.CurrentTexture->LightX, 0.2);

  const std::string strip = SaveStripAs("texture.png");
  ASSERT_EQ(RunCli("--mode texture --strength 0.5 --light-x 0.2 --light-y 0.2 -o '" + Path("cli.png") + "'"), 0);
  ExpectSamePicture(strip, Path("cli.png"), 1024, 128);
}

TEST_F(PipelineTest, EnterGoesOnAndEscapeCancelsInTheRealDialogs) {
  Choose("&Textur", "&Wasser");
  ASSERT_TRUE(WaitActive(Water().WaterWindow));
  // Enter right after typing, the text cursor still in the field: the typed
  // width is read back before "Weiter" creates the texture.
  TypeInto(Water().WaterWidthField.Gadget, "64");
  QTest::keyClick(Widget(Water().WaterWidthField.Gadget), Qt::Key_Return);
  Settle();
  ASSERT_TRUE(BlurWindow()->isVisible()) << "Enter is \"Weiter\"";
  EXPECT_FALSE(WaterWindow()->isVisible());
  ASSERT_NE(program.CurrentTexture, nullptr);
  EXPECT_EQ(program.CurrentTexture->Width, 64);
  EXPECT_EQ(Menus(), (MenuStates{.Exit = true, .Water = true, .Blur = true}));

  ASSERT_TRUE(WaitActive(Blur().BlurWindow));
  QTest::keyClick(BlurWindow(), Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(BlurWindow()->isVisible()) << "Escape is \"Abbrechen\"";
  EXPECT_EQ(Menus(), (MenuStates{.File = true, .Texture = true, .Exit = true, .Water = true, .Blur = true}));
  EXPECT_EQ(program.CurrentTexture->Image, nullptr) << "nothing drawn";

  // The rest of the way by keyboard: the blur dialog again from the menu,
  // Enter there (it goes on: Escape did not leave the focus on "Abbrechen"),
  // Enter in the draw dialog.
  ActivateMainWindow();
  Choose("&Textur", "&Weichzeichner");
  ASSERT_TRUE(WaitActive(Blur().BlurWindow));
  QTest::keyClick(BlurWindow(), Qt::Key_Return);
  Settle();
  ASSERT_TRUE(DrawWindow()->isVisible()) << "Enter is \"Weiter\", also after an Escape";
  ASSERT_TRUE(WaitActive(Draw().DrawWindow));
  QTest::keyClick(DrawWindow(), Qt::Key_Return);
  Settle();
  EXPECT_FALSE(DrawWindow()->isVisible()) << "Enter is \"Fertig\"";
  ASSERT_NE(program.CurrentTexture->Image, nullptr);
  EXPECT_EQ(program.CurrentTexture->Image->Width(), 64);
  EXPECT_EQ(Menus(), (MenuStates{.File = true, .Texture = true, .SaveFrames = true, .SaveStrip = true,
                                 .Exit = true, .Water = true, .Blur = true, .Draw = true}));
}

}  // namespace
}  // namespace vundral::app
