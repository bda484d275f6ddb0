// Pictures of the real windows along the default road, kept in
// build/artifacts for looking at; scripts/screenshots.sh copies three of
// them into docs/images for the README.
#include <QMenu>

#include "app_fixture.h"
#include "ui/settings_export.h"
#include "ui/werkbank.h"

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

TEST_F(Screenshots, TheExportDialogAfterANormalMap) {
  Choose("&Textur", "&Wasser");
  Click(Button(Widget(Water().WaterWindow), "Weiter"));
  Click(Button(Widget(Blur().BlurWindow), "Weiter"));
  Click(Button(Widget(Draw().DrawWindow), "Normalmap"));
  Click(Button(Widget(Draw().DrawWindow), "Fertig"));
  ActivateMainWindow();
  Choose("&Datei", "E&xportieren...");
  QWidget* dialog = Widget(program.ExportDialog->ExportWindow);
  Click(Button(dialog, "OpenGL"));
  Click(Button(dialog, "WebP"));
  Shoot(program.ExportDialog->ExportWindow, "export_dialog");
  EXPECT_FALSE(Button(dialog, "16 Bit")->isEnabled()) << "16 bits only after a heightmap";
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

// The Werkbank beside the preview, after a Gaussian filter chosen in it, in
// both languages.
class WerkbankScreenshots : public Screenshots, public ::testing::WithParamInterface<gui::Language> {
 protected:
  WerkbankScreenshots() : Screenshots(GetParam()) {}
  void ShootIt(const std::string& name) {
    program.Gui.SetProgress(program.Werkbank->Progress, -1.0);
    MenuAction(GetParam() == gui::Language::kGerman ? "&Ansicht" : "&View")->menu()->actions()[0]->trigger();
    Settle();
    ASSERT_TRUE(RunUntil([this] { return !program.Werkbank->Working(); }, 30000));
    Click(qobject_cast<QAbstractButton*>(Widget(program.Werkbank->BlurGaussRadio)));
    ASSERT_TRUE(RunUntil([this] { return !program.Werkbank->Working(); }, 30000));
    ASSERT_TRUE(RunUntil([this] { return ShownFrame(Canvas()) >= 0; })) << "the preview shows the texture";
    Shoot(program.MainWindow, name);
  }
};

TEST_P(WerkbankScreenshots, TheWerkbankBesideThePreview) {
  ShootIt(GetParam() == gui::Language::kGerman ? "werkbank" : "werkbank_en");
}

INSTANTIATE_TEST_SUITE_P(Languages, WerkbankScreenshots,
                         ::testing::Values(gui::Language::kGerman, gui::Language::kEnglish));

}  // namespace
}  // namespace vundral::app
