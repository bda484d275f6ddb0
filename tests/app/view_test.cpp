// The preview's view controls, the lit view and the export in the background
// on real Qt widgets, driven by keys and the mouse as a user drives them.
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <fstream>
#include <map>
#include <set>

#include "app_fixture.h"
#include "ui/jobs.h"
#include "ui/settings_export.h"
#include "ui/view_menu.h"

namespace vundral::app {
namespace {

namespace fs = std::filesystem;

// Helpers that build a texture through the dialogs as a user would, send keys to the main window
// and read the painted canvas back for comparison with the texture's frames.
class ViewTest : public AppTest {
 protected:
  // Water fields are typed in the first dialog and draw fields only after the mode button is
  // clicked. The ASSERTs inside only leave this helper, so every test wraps the call in
  // ASSERT_NO_FATAL_FAILURE.
  void MakeTexture(const QString& mode, const std::vector<std::pair<gui::Gadget, QString>>& water = {},
                   const std::vector<std::pair<gui::Gadget, QString>>& draw = {}) {
    Choose("&Textur", "&Wasser");
    ASSERT_TRUE(WaitActive(Water().WaterWindow));
    for (const auto& [field, text] : water) TypeInto(field, text);
    Click(Button(Widget(Water().WaterWindow), "Weiter"));
    ASSERT_TRUE(WaitActive(Blur().BlurWindow));
    Click(Button(Widget(Blur().BlurWindow), "Weiter"));
    ASSERT_TRUE(WaitActive(Draw().DrawWindow));
    Click(Button(Widget(Draw().DrawWindow), mode));
    for (const auto& [field, text] : draw) TypeInto(field, text);
    Click(Button(Widget(Draw().DrawWindow), "Fertig"));
    // The main window is made active again, so the following key presses and menu choices reach it
    // rather than a closed dialog.
    ActivateMainWindow();
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(MainWindow(), Qt::Key(key), modifiers);
    // Settling after each key lets the command take effect before the next check or key.
    Settle();
  }
  // A paint after the last command, so that the canvas shows it. A still
  // preview is not repainted on its own: the canvas is exposed, as a window
  // system does.
  QImage FreshCanvas() {
    // Waits for at least one paint counted after the update. EXPECT rather than ASSERT, so a
    // timeout still returns whatever canvas there is.
    const int before = paints;
    Widget(program.PreviewCanvas)->update();
    EXPECT_TRUE(RunUntil([&] { return paints > before; }));
    return Canvas();
  }
  // The frame shown with every canvas pixel (x, y) the texel at
  // ((x - left) / zoom, (y - top) / zoom), wrapped, within the rectangle;
  // -1 when none is.
  int FrameAt(const QImage& canvas, QRect area, int left, int top, int zoom) const {
    // Frames are tried in order and the first whose every pixel in the area matches is returned. A
    // frame is dropped at its first mismatching pixel.
    const TImage& image = *program.CurrentTexture->Image;
    for (int frame = 0; frame < image.Frames(); ++frame) {
      bool same = true;
      for (int y = area.top(); y <= area.bottom() && same; ++y) {
        for (int x = area.left(); x <= area.right() && same; ++x) {
          // The double modulo wraps negative offsets. With left 86, zoom 1 and x 0: -86 % 128 is
          // -86, plus 128 is 42, and 42 % 128 stays 42.
          const int tx = (((x - left) / zoom) % image.Width() + image.Width()) % image.Width();
          const int ty = (((y - top) / zoom) % image.Height() + image.Height()) % image.Height();
          const Argb word = image.Frame(frame).ReadPixel(tx, ty);
          // Only red, green and blue are compared; qRgb always sets alpha to 255.
          same = canvas.pixel(x, y) == qRgb(int(RedOf(word)), int(GreenOf(word)), int(BlueOf(word)));
        }
      }
      if (same) return frame;
    }
    return -1;
  }
  // The first QLabel under the status bar, where the zoom and the frame number appear.
  QString StatusLabelText() { return MainWindow()->statusBar()->findChild<QLabel*>()->text(); }
};

TEST_F(ViewTest, ZoomFitAndOneToOneChangeTheDrawnScaleAndFitShowsTheWholeTexture) {
  ASSERT_NO_FATAL_FAILURE(MakeTexture("Textur"));
  // Paused, FrameAt compares the canvas against one still frame instead of a moving one.
  Key(Qt::Key_Space);  // paused, so that one frame stays
  ASSERT_TRUE(program.ViewMenu->View.Paused);
  // The whole canvas, 300 x 200 pixels.
  const QRect whole(0, 0, 300, 200);
  ASSERT_GE(FrameAt(FreshCanvas(), whole, 0, 0, 1), 0) << "the standard view: tiles at 1:1";

  Key(Qt::Key_Plus, Qt::ControlModifier);
  Key(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_GE(FrameAt(FreshCanvas(), whole, 0, 0, 2), 0) << "Ctrl++ twice: every texel 2 x 2 pixels";
  // Two Ctrl++ steps give 200 %, matching zoom 2 in FrameAt.
  EXPECT_NE(StatusLabelText().indexOf("200 %"), -1) << StatusLabelText().toStdString();

  // One tile, fitted: 128 x 128 into 300 x 200 is 200 x 200, centred.
  Choose("&Ansicht", "Kacheln &1 × 1");
  // Fitting 128 x 128 into 300 x 200 scales by 200 / 128. That gives 200 x 200, placed at x = (300
  // - 200) / 2 = 50.
  Key(Qt::Key_0, Qt::ControlModifier);
  QImage canvas = FreshCanvas();
  QRect drawn;
  // The union of all non-black pixels gives the bounding box of what was drawn; the background is
  // pure black.
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      if (canvas.pixel(x, y) != qRgb(0, 0, 0)) drawn |= QRect(x, y, 1, 1);
    }
  }
  EXPECT_EQ(drawn, QRect(50, 0, 200, 200)) << "the whole texture, as large as fits";

  Key(Qt::Key_1, Qt::ControlModifier);
  canvas = FreshCanvas();
  // At 1:1 the tile starts at ((300 - 128) / 2, (200 - 128) / 2) = (86, 36). Columns 85 and 214 =
  // 86 + 128 lie just outside it and must stay black.
  EXPECT_GE(FrameAt(canvas, QRect(86, 36, 128, 128), 86, 36, 1), 0) << "1:1, one tile in the middle";
  EXPECT_EQ(canvas.pixel(85, 100), qRgb(0, 0, 0));
  EXPECT_EQ(canvas.pixel(214, 100), qRgb(0, 0, 0));

  Choose("&Ansicht", "Kacheln &füllen das Fenster");
  EXPECT_GE(FrameAt(FreshCanvas(), whole, 0, 0, 1), 0) << "back to the standard view";
}

TEST_F(ViewTest, PauseStopsTheFrameCounterAndRightAdvancesExactlyOneFrame) {
  ASSERT_NO_FATAL_FAILURE(MakeTexture("Textur"));
  std::set<int> playing;
  // Samples the canvas on every loop pass until three distinct frames have been seen.
  RunUntil([&] {
    playing.insert(ShownFrame(Canvas()));
    return playing.size() >= 3;
  });
  EXPECT_GE(playing.size(), 3u) << "playing, the frames move on";

  Key(Qt::Key_Space);
  const int paused = ShownFrame(FreshCanvas());
  ASSERT_GE(paused, 0);
  RunFor(450);  // more than four periods of the standard 10 frames per second
  EXPECT_EQ(ShownFrame(Canvas()), paused);
  // The shell's frame counter, taken modulo the texture's 8 frames, must match the frame shown.
  EXPECT_EQ(shell.Frame % 8, paused);
  // The status bar counts frames from 1, so frame index 0 reads "Frame 1 / 8".
  EXPECT_NE(StatusLabelText().indexOf(QString("Frame %1 / 8").arg(paused + 1)), -1) << StatusLabelText().toStdString();

  Key(Qt::Key_Right);
  EXPECT_EQ(ShownFrame(FreshCanvas()), (paused + 1) % 8);
  RunFor(300);
  EXPECT_EQ(ShownFrame(Canvas()), (paused + 1) % 8) << "exactly one frame";
  Key(Qt::Key_Left);
  Key(Qt::Key_Left);
  // Two steps back from paused + 1 land on paused - 1, written as paused + 7 to stay non-negative.
  // For example, paused 0 gives 7.
  EXPECT_EQ(ShownFrame(FreshCanvas()), (paused + 7) % 8);

  Key(Qt::Key_Space);
  std::set<int> again;
  RunUntil([&] {
    again.insert(ShownFrame(Canvas()));
    return again.size() >= 3;
  });
  EXPECT_GE(again.size(), 3u) << "Space plays again";
}

TEST_F(ViewTest, TheLitViewOfAFlatNormalMapIsTheBaseColourLitStraightOnAndTheLightMovesWithTheMouse) {
  // Strength 0: every texel the flat normal (127, 127, 254).
  ASSERT_NO_FATAL_FAILURE(MakeTexture("Normalmap", {}, {{Draw().DrawNormalDeviationField.Gadget, "0"}}));
  const TImage& own = *program.CurrentTexture->Image;
  // Strength 0 means every texel holds the flat normal; (5, 5) checks one texel of frame 0.
  ASSERT_EQ(own.Frame(0).ReadPixel(5, 5), MakeArgb(255, 127, 127, 254));
  // The frame's generation is kept so that any write to the texture by the lit view can be
  // detected later.
  const std::uint64_t generation = own.FrameGeneration(0);

  Key(Qt::Key_L);
  ASSERT_TRUE(program.ViewMenu->View.Lit);
  // The base colour 42, 110, 168 facing the light, plus the highlight's
  // 0.25 * 255 = 63.75 on every channel.
  const QRgb straightOn = qRgb(106, 174, 232);
  QImage canvas = FreshCanvas();
  // Counts every canvas pixel that differs from the straight-on colour; a flat map lit head-on
  // must leave none.
  int other = 0;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) other += canvas.pixel(x, y) != straightOn ? 1 : 0;
  }
  EXPECT_EQ(other, 0);

  QWidget* view = Widget(program.PreviewCanvas);
  // A click at (20, 20) moves the light away from straight on.
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  Settle();
  canvas = FreshCanvas();
  EXPECT_NE(canvas.pixel(150, 100), straightOn) << "the light moved";
  // Two distant pixels must still agree, because every texel has the same normal.
  EXPECT_EQ(canvas.pixel(150, 100), canvas.pixel(3, 190)) << "a flat surface lit alike everywhere";
  EXPECT_EQ(own.FrameGeneration(0), generation) << "the view never touches the texture";

  Key(Qt::Key_L);
  EXPECT_GE(ShownFrame(FreshCanvas()), 0) << "off again: the normal map's own colours";
}

// --- the export in the background ---

class BackgroundExportTest : public ViewTest {
 protected:
  // A texture whose grid with a WebP preview takes a while to write.
  void MakeLargeTexture() {
    // 256 x 256 pixels, 32 frames and 80 waves make the export long enough to watch it run.
    ASSERT_NO_FATAL_FAILURE(MakeTexture("Normalmap",
                                        {{Water().WaterWidthField.Gadget, "256"},
                                         {Water().WaterHeightField.Gadget, "256"},
                                         {Water().WaterFramesField.Gadget, "32"},
                                         {Water().WaterWavesField.Gadget, "80"}}));
  }
  // Starts the export of sea.png without waiting for it.
  void StartExport() {
    Choose("&Datei", "E&xportieren...");
    ASSERT_TRUE(WaitActive(Export().ExportWindow));
    Click(Button(Widget(Export().ExportWindow), "WebP"));
    // The path is set before the click, so the file dialog answers with sea.png.
    fileAnswer = Path("sea.png");
    QAbstractButton* button = Button(Widget(Export().ExportWindow), "Exportieren");
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    // Returns as soon as the job runs, leaving it to finish or be cancelled by the test.
    ASSERT_TRUE(RunUntil([this] { return program.JobRunning(); }));
  }
  ui::TSettingsExport& Export() { return *program.ExportDialog; }
  // Every file of the folder with its size and a hash of its bytes.
  std::map<std::string, std::pair<std::size_t, std::size_t>> Folder() const {
    // Entries are keyed by file name, so two snapshots compare equal only with the same names,
    // sizes and byte hashes.
    std::map<std::string, std::pair<std::size_t, std::size_t>> files;
    for (const auto& entry : fs::directory_iterator(fs::path(Path("")))) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes(std::istreambuf_iterator<char>(in), {});
      files[entry.path().filename().string()] = {bytes.size(), std::hash<std::string>()(bytes)};
    }
    return files;
  }
};

TEST_F(BackgroundExportTest, DuringAnExportThePreviewKeepsPlayingAndTheMenusOpen) {
  ASSERT_NO_FATAL_FAILURE(MakeLargeTexture());
  // Held jobs keep the export from finishing before the preview and menus are checked.
  gui.HoldJobs();  // the export waits until the preview has been watched
  ASSERT_NO_FATAL_FAILURE(StartExport());
  auto* progress = MainWindow()->statusBar()->findChild<QProgressBar*>();
  QPushButton* cancel = nullptr;
  // The cancel button is found by its text among the status bar's buttons.
  for (QPushButton* b : MainWindow()->statusBar()->findChildren<QPushButton*>()) {
    if (b->text() == "Abbrechen") cancel = b;
  }
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(cancel->isVisible());
  EXPECT_TRUE(progress->isVisible());
  // While the export runs, exporting again and the texture menu are disabled, but the view menu
  // stays usable.
  EXPECT_FALSE(MenuAction("&Datei", "E&xportieren...")->isEnabled());
  EXPECT_FALSE(MenuAction("&Textur")->isEnabled());
  EXPECT_TRUE(MenuAction("&Ansicht")->isEnabled());

  std::set<int> frames;
  const int paintsBefore = paints;
  // Up to 60 s to see four distinct frame counter values while the job is held.
  RunUntil([&] {
    frames.insert(shell.Frame);
    return frames.size() >= 4;
  }, 60000);
  EXPECT_TRUE(program.JobRunning());
  EXPECT_GE(frames.size(), 4u) << "the preview timer keeps ticking";
  EXPECT_GT(paints, paintsBefore + 3);
  QMenu* view = MenuAction("&Ansicht")->menu();
  view->popup(MainWindow()->mapToGlobal(QPoint(0, 0)));
  EXPECT_TRUE(QTest::qWaitForWindowExposed(view, 2000)) << "a menu opens while the export runs";
  view->close();

  gui.ReleaseJobs();
  // Once released, the export gets up to 120 s to finish.
  ASSERT_TRUE(RunUntil([&] { return !program.JobRunning(); }, 120000));
  EXPECT_FALSE(cancel->isVisible());
  EXPECT_FALSE(progress->isVisible());
  EXPECT_TRUE(MenuAction("&Datei", "E&xportieren...")->isEnabled());
  EXPECT_TRUE(MenuAction("&Textur")->isEnabled());
  EXPECT_TRUE(fs::exists(Path("sea.webp")));
  // The message reports three written files: the grid, the WebP preview and one more.
  EXPECT_NE(MainWindow()->statusBar()->currentMessage().indexOf("3 Dateien geschrieben"), -1)
      << MainWindow()->statusBar()->currentMessage().toStdString();
}

TEST_F(BackgroundExportTest, ACancelledExportLeavesTheFolderAsItWas) {
  ASSERT_NO_FATAL_FAILURE(MakeLargeTexture());
  {
    // Each stream is a temporary, so it is flushed and closed at the end of its statement, before
    // Folder reads the files.
    std::ofstream(Path("sea.png"), std::ios::binary) << "an older picture";
    std::ofstream(Path("notes.txt"), std::ios::binary) << "kept";
  }
  const auto before = Folder();
  // Answers yes to the question about replacing sea.png, so the export goes ahead over the
  // existing file.
  gui.AskYesNo = [](gui::Gadget, const std::string&, const std::string&) { return true; };  // replace sea.png
  // Held, so that "Abbrechen" is surely clicked while the export runs; the
  // writers' own cancel checks mid-file are tested with the engine.
  gui.HoldJobs();
  ASSERT_NO_FATAL_FAILURE(StartExport());
  QPushButton* cancel = nullptr;
  for (QPushButton* b : MainWindow()->statusBar()->findChildren<QPushButton*>()) {
    if (b->text() == "Abbrechen") cancel = b;
  }
  ASSERT_NE(cancel, nullptr);
  // The click lands while the job is held, so the cancel always comes before any writing.
  QTest::mouseClick(cancel, Qt::LeftButton);
  gui.ReleaseJobs();
  ASSERT_TRUE(RunUntil([&] { return !program.JobRunning(); }, 120000));
  // The snapshot must match exactly: the old sea.png and notes.txt with the same bytes, and no
  // extra file.
  EXPECT_EQ(Folder(), before) << "no new or half-written file, the old ones as they were";
  EXPECT_NE(MainWindow()->statusBar()->currentMessage().indexOf("Abgebrochen"), -1)
      << MainWindow()->statusBar()->currentMessage().toStdString();
}

}  // namespace
}  // namespace vundral::app
