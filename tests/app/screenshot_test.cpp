// Pictures of the real windows along the default road, kept in
// build/artifacts for looking at; scripts/screenshots.sh copies two of them
// into docs/images for the README.
#include "app_fixture.h"

namespace vundral::app {
namespace {

class Screenshots : public AppTest {
 protected:
  explicit Screenshots(gui::Language language = gui::Language::kGerman) : AppTest(language) {}

  // Lets the window paint itself, then keeps its picture.
  void Shoot(gui::Gadget window, const std::string& name) {
    QWidget* widget = Widget(window);
    ASSERT_TRUE(RunUntil([widget] { return widget->isVisible(); }));
    RunFor(100);
    const QImage shot = widget->grab().toImage();
    EXPECT_EQ(shot.size(), widget->size());
    SaveArtifact(shot, name);
  }
};

TEST_F(Screenshots, EveryDialogAndTheMainWindowWithATexture) {
  Choose("&Textur", "&Wasser");
  Shoot(Water().WaterWindow, "water_dialog");
  Click(Button(Widget(Water().WaterWindow), "Weiter"));

  Click(Button(Widget(Blur().BlurWindow), "Gaussisch"));
  Shoot(Blur().BlurWindow, "blur_dialog");
  Click(Button(Widget(Blur().BlurWindow), "Weiter"));

  Shoot(Draw().DrawWindow, "draw_dialog");
  Click(Button(Widget(Draw().DrawWindow), "Fertig"));

  ASSERT_TRUE(RunUntil([this] { return ShownFrame(Canvas()) >= 0; })) << "the preview shows the texture";
  Shoot(program.MainWindow, "main_window_texture");
}

// The same road in the English interface (vundral --lang en).
class EnglishScreenshots : public Screenshots {
 protected:
  EnglishScreenshots() : Screenshots(gui::Language::kEnglish) {}
};

TEST_F(EnglishScreenshots, TheDrawDialogAndTheMainWindowInEnglish) {
  Choose("&Texture", "&Water");
  Click(Button(Widget(Water().WaterWindow), "Next"));
  Click(Button(Widget(Blur().BlurWindow), "Gaussian"));
  Click(Button(Widget(Blur().BlurWindow), "Next"));
  Shoot(Draw().DrawWindow, "draw_dialog_en");
  Click(Button(Widget(Draw().DrawWindow), "Done"));
  ASSERT_TRUE(RunUntil([this] { return ShownFrame(Canvas()) >= 0; })) << "the preview shows the texture";
  Shoot(program.MainWindow, "main_window_texture_en");
}

}  // namespace
}  // namespace vundral::app
