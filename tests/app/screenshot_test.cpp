// Pictures of the real windows along the default road, kept in
// build/artifacts for looking at; scripts/screenshots.sh copies three of
// them into docs/images for the README.
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "app_fixture.h"
#include "ui/settings_export.h"
#include "ui/view_menu.h"
#include "ui/werkbank.h"

namespace vundral::app {
namespace {

// The texts of the road in the interface's language.
struct Words {
  QString Texture, Water, Next, Mode, Done, File, Export, WebP, ExportButton;
  QString Blur;
};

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

  // Water > Next > Next > the mode > Done, the main window active after it.
  void MakeTexture(const Words& w, const std::vector<std::pair<gui::Gadget, QString>>& water = {}) {
    Choose(w.Texture, w.Water);
    ASSERT_TRUE(WaitActive(Water().WaterWindow));
    for (const auto& [field, text] : water) TypeInto(field, text);
    Click(Button(Widget(Water().WaterWindow), w.Next));
    ASSERT_TRUE(WaitActive(Blur().BlurWindow));
    Click(Button(Widget(Blur().BlurWindow), w.Next));
    ASSERT_TRUE(WaitActive(Draw().DrawWindow));
    Click(Button(Widget(Draw().DrawWindow), w.Mode));
    Click(Button(Widget(Draw().DrawWindow), w.Done));
    ActivateMainWindow();
  }

  // The default water as a normal map in the lit view, the light dragged to
  // the upper left, in a larger window.
  void ShootLitView(const Words& w, const std::string& name) {
    ASSERT_NO_FATAL_FAILURE(MakeTexture(w));
    MainWindow()->resize(520, 380);
    Settle();
    QTest::keyClick(MainWindow(), Qt::Key_L);
    Settle();
    QWidget* canvas = Widget(program.PreviewCanvas);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(canvas->width() * 3 / 10, canvas->height() / 4));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(canvas->width() * 3 / 10, canvas->height() / 4));
    ASSERT_TRUE(program.ViewMenu->View.Lit);
    Shoot(program.MainWindow, name);
  }

  // The flipbook blended between its frames as an engine plays it: the
  // default water drawn in the mode given, the blending chosen in the view
  // menu, slowed to 2 frames per second, in the lit view if asked; caught
  // between two frames, the status bar showing k and b.
  void ShootBlending(const Words& w, const QString& view, const QString& item, bool lit, const std::string& name) {
    ASSERT_NO_FATAL_FAILURE(MakeTexture(w));
    MainWindow()->resize(520, 380);
    Settle();
    QAction* action = MenuAction(view, item);
    ASSERT_NE(action, nullptr) << item.toStdString();
    // The view menu with its blending items.
    QMenu* menu = MenuAction(view)->menu();
    menu->popup(MainWindow()->mapToGlobal(QPoint(0, 0)));
    RunFor(100);
    SaveArtifact(menu->grab().toImage(), name + "_menu");
    menu->hide();
    action->trigger();
    for (int i = 0; i < 10 && program.ViewMenu->View.FramesPerSecond > 2; ++i) {
      QTest::keyClick(MainWindow(), Qt::Key_Down);
      Settle();
    }
    if (lit) QTest::keyClick(MainWindow(), Qt::Key_L);
    Settle();
    ASSERT_NE(program.ViewMenu->View.Blending, BlendMode::kNone);
    ASSERT_EQ(program.ViewMenu->View.Lit, lit);
    ASSERT_EQ(program.ViewMenu->View.FramesPerSecond, 2);
    // Between two frames: b shown with two decimals, not 0.
    ASSERT_TRUE(RunUntil([&] {
      const std::string info = MainWindow()->statusBar()->currentMessage().toStdString() +
                               StatusText();
      return info.find("b = 0") != std::string::npos && info.find("b = 0,00") == std::string::npos &&
             info.find("b = 0.00") == std::string::npos;
    }));
    Shoot(program.MainWindow, name);
  }

  // The export dialog with its blend figures measured.
  void ShootFigures(const Words& w, const QString& measure, const QString& none, const std::string& name) {
    Choose(w.File, w.Export);
    ASSERT_TRUE(WaitActive(program.ExportDialog->ExportWindow));
    Click(Button(Widget(program.ExportDialog->ExportWindow), measure));
    auto* label = qobject_cast<QLabel*>(Widget(program.ExportDialog->ExportBlendNoneLabel));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(RunUntil([&] { return label->text().startsWith(none); })) << label->text().toStdString();
    Shoot(program.ExportDialog->ExportWindow, name);
  }

  // Every text the status bar shows.
  std::string StatusText() {
    std::string all;
    for (const QLabel* label : MainWindow()->statusBar()->findChildren<QLabel*>()) all += label->text().toStdString();
    return all;
  }

  // An export of a 256 x 256 x 32 grid with a WebP preview, caught while it
  // runs: the progress bar with its percentage and "Abbrechen".
  void ShootExportInProgress(const Words& w, const std::string& name) {
    ASSERT_NO_FATAL_FAILURE(MakeTexture(w, {{Water().WaterWidthField.Gadget, "256"},
                                            {Water().WaterHeightField.Gadget, "256"},
                                            {Water().WaterFramesField.Gadget, "32"}}));
    MainWindow()->resize(420, 300);
    Settle();
    Choose(w.File, w.Export);
    ASSERT_TRUE(WaitActive(program.ExportDialog->ExportWindow));
    Click(Button(Widget(program.ExportDialog->ExportWindow), w.WebP));
    fileAnswer = Path("sea.png");
    QAbstractButton* button = Button(Widget(program.ExportDialog->ExportWindow), w.ExportButton);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    ASSERT_TRUE(RunUntil([&] { return program.JobRunning(); }));
    auto* progress = MainWindow()->statusBar()->findChild<QProgressBar*>();
    ASSERT_TRUE(RunUntil([&] { return progress->value() >= 10 || !program.JobRunning(); }, 60000));
    ASSERT_TRUE(program.JobRunning()) << "the export ended before its picture";
    RunFor(100);
    SaveArtifact(MainWindow()->grab().toImage(), name);
    ASSERT_TRUE(RunUntil([&] { return !program.JobRunning(); }, 120000));
  }
  // The blur dialog's Gaussian filter held as a job: the dialog gone, the
  // preview with the wait message, the bar and the status bar's cancel
  // button; then the cancel, which brings the dialog back with the texture
  // as it was.
  void ShootStepAndCancel(const Words& w, const QString& gauss, const QString& cancelText, const QString& note,
                          const std::string& name) {
    ASSERT_NO_FATAL_FAILURE(MakeTexture(w));
    MainWindow()->resize(420, 300);
    Settle();
    const TWaterTexture* texture = program.CurrentTexture.get();
    Choose(w.Texture, w.Blur);
    ASSERT_TRUE(WaitActive(Blur().BlurWindow));
    Click(Button(Widget(Blur().BlurWindow), gauss));
    gui.HoldJobs();
    QAbstractButton* next = Button(Widget(Blur().BlurWindow), w.Next);
    QTest::mouseClick(next, Qt::LeftButton, Qt::NoModifier, next->rect().center());
    ASSERT_TRUE(RunUntil([&] { return program.JobRunning(); }));
    EXPECT_FALSE(Widget(Blur().BlurWindow)->isVisible());
    EXPECT_FALSE(MenuAction(w.Texture)->isEnabled()) << "the dialog still holds the menus";
    QPushButton* cancel = nullptr;
    for (QPushButton* b : MainWindow()->statusBar()->findChildren<QPushButton*>()) {
      if (b->text() == cancelText) cancel = b;
    }
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isVisible());
    RunFor(100);
    SaveArtifact(MainWindow()->grab().toImage(), name);
    QTest::mouseClick(cancel, Qt::LeftButton);
    gui.ReleaseJobs();
    ASSERT_TRUE(RunUntil([&] { return !program.JobRunning(); }, 60000));
    EXPECT_TRUE(WaitActive(Blur().BlurWindow)) << "the dialog is back";
    EXPECT_EQ(program.CurrentTexture.get(), texture);
    EXPECT_NE(MainWindow()->statusBar()->currentMessage().indexOf(note), -1)
        << MainWindow()->statusBar()->currentMessage().toStdString();
    Click(Button(Widget(Blur().BlurWindow), cancelText));
  }

  // The export dialog's second column after a normal map of 32 frames: the
  // power-of-two grid with a gutter, the lit preview tiled 2 x 2, motion
  // vectors, and the list of every file with its size.
  void ShootSheetAndLitPreview(const Words& w, const QString& powers, const QString& lit, const QString& motion,
                               const std::string& name) {
    ASSERT_NO_FATAL_FAILURE(MakeTexture(w, {{Water().WaterFramesField.Gadget, "32"}}));
    Choose(w.File, w.Export);
    ASSERT_TRUE(WaitActive(program.ExportDialog->ExportWindow));
    QWidget* dialog = Widget(program.ExportDialog->ExportWindow);
    Click(Button(dialog, powers));
    Click(Button(dialog, w.WebP));
    Click(Button(dialog, lit));
    Click(Button(dialog, motion));
    TypeInto(program.ExportDialog->ExportGutterField.Gadget, "4");
    TypeInto(program.ExportDialog->ExportLitXField.Gadget, "-0.4");
    TypeInto(program.ExportDialog->ExportLitYField.Gadget, "-0.3");
    TypeInto(program.ExportDialog->ExportTilesField.Gadget, "2");
    Settle();
    Shoot(program.ExportDialog->ExportWindow, name);
  }

};

const Words kGerman{"&Textur", "&Wasser", "Weiter", "Normalmap", "Fertig",
                                 "&Datei",  "E&xportieren...", "WebP", "Exportieren", "&Weichzeichner"};
const Words kEnglish{"&Texture", "&Water", "Next", "Normal map", "Done",
                                  "&File",    "&Export...", "WebP", "Export", "&Blur"};

TEST_F(Screenshots, TheLitViewOfANormalMap) { ShootLitView(kGerman, "lit_view"); }

TEST_F(Screenshots, TheFlipbookBlendedAlongTheMotionVectorsInTheLitView) {
  ShootBlending(kGerman, "&Ansicht", "Zwischenbilder: &mit Bewegungsvektoren", true, "blend_motion_lit");
}

TEST_F(Screenshots, TheFlipbookCrossFaded) {
  Words texture = kGerman;
  texture.Mode = "Textur";
  ShootBlending(texture, "&Ansicht", "Zwischenbilder: &überblendet", false, "blend_crossfade");
}

// The export dialog's blend figures after "Messen" ("Measure").
TEST_F(Screenshots, TheExportDialogsBlendFigures) {
  ASSERT_NO_FATAL_FAILURE(MakeTexture(kGerman));
  ASSERT_NO_FATAL_FAILURE(ShootFigures(kGerman, "Messen", "ohne: 0,0", "export_blend_figures"));
}

TEST_F(Screenshots, AnExportInProgress) { ShootExportInProgress(kGerman, "export_progress"); }

TEST_F(Screenshots, AFilterStepInProgressAndCancelled) {
  ShootStepAndCancel(kGerman, "Gaussisch", "Abbrechen", "Abgebrochen: die Textur ist unverändert", "step_progress");
}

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

TEST_F(Screenshots, TheExportDialogsSheetForMipmapsLitPreviewAndEveryFile) {
  ShootSheetAndLitPreview(kGerman, "Zweierpotenz (8 × 4 für 32 Frames)", "Beleuchtet", "Bewegungsvektoren",
                          "export_sheet_lit");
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

TEST_F(EnglishScreenshots, TheLitViewInEnglish) {
  ShootLitView(kEnglish, "lit_view_en");
}

TEST_F(EnglishScreenshots, TheFlipbookBlendedInEnglish) {
  ShootBlending(kEnglish, "&View", "In-Between Frames: Along &Motion Vectors", true, "blend_motion_lit_en");
}

TEST_F(EnglishScreenshots, TheExportDialogsBlendFiguresInEnglish) {
  ASSERT_NO_FATAL_FAILURE(MakeTexture(kEnglish));
  ASSERT_NO_FATAL_FAILURE(ShootFigures(kEnglish, "Measure", "none: 0.0", "export_blend_figures_en"));
}

TEST_F(EnglishScreenshots, AnExportInProgressInEnglish) { ShootExportInProgress(kEnglish, "export_progress_en"); }

TEST_F(EnglishScreenshots, AFilterStepInProgressAndCancelledInEnglish) {
  ShootStepAndCancel(kEnglish, "Gaussian", "Cancel", "Cancelled: the texture is unchanged", "step_progress_en");
}

TEST_F(EnglishScreenshots, TheExportDialogsSheetForMipmapsLitPreviewAndEveryFileInEnglish) {
  ShootSheetAndLitPreview(kEnglish, "Powers of two (8 × 4 for 32 frames)", "Lit", "Motion vectors",
                          "export_sheet_lit_en");
}

TEST_F(EnglishScreenshots, TheExportDialogInEnglish) {
  ASSERT_NO_FATAL_FAILURE(MakeTexture(kEnglish));
  Choose("&File", "&Export...");
  Shoot(program.ExportDialog->ExportWindow, "export_dialog_en");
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

// The ocean chosen in the Werkbank, as a normal map: its own fields in place
// of the circular waves'.
TEST_P(WerkbankScreenshots, TheWerkbankWithTheOcean) {
  const bool german = GetParam() == gui::Language::kGerman;
  program.Gui.SetProgress(program.Werkbank->Progress, -1.0);
  MenuAction(german ? "&Ansicht" : "&View")->menu()->actions()[0]->trigger();
  Settle();
  ASSERT_TRUE(RunUntil([this] { return !program.Werkbank->Working(); }, 30000));
  Click(qobject_cast<QAbstractButton*>(Widget(program.Werkbank->OceanRadio)));
  Click(qobject_cast<QAbstractButton*>(Widget(program.Werkbank->NormalMapRadio)));
  Settle();
  ASSERT_TRUE(RunUntil([this] { return !program.Werkbank->Working(); }, 30000));
  ASSERT_EQ(program.Made.Pipeline.Model, WaterModel::kOcean);
  ASSERT_TRUE(RunUntil([this] { return ShownFrame(Canvas()) >= 0; })) << "the preview shows the texture";
  Shoot(program.MainWindow, german ? "werkbank_ocean" : "werkbank_ocean_en");
}

INSTANTIATE_TEST_SUITE_P(Languages, WerkbankScreenshots,
                         ::testing::Values(gui::Language::kGerman, gui::Language::kEnglish));

}  // namespace
}  // namespace vundral::app
