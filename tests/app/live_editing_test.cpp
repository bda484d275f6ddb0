// Live editing on real widgets: where the playback keys go after the
// Werkbank was used, settings loaded with the panel hidden, undo with the
// panel hidden, and a still preview that is not repainted.
#include <QAbstractButton>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QEnterEvent>
#include <QPaintEvent>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "app_fixture.h"
#include "ui/view_menu.h"
#include "ui/werkbank.h"

namespace vundral::app {
namespace {

class LiveEditingTest : public AppTest {
 protected:
  ui::TWerkbank& Bench() { return *program.Werkbank; }
  QWidget* Preview() { return Widget(program.PreviewCanvas); }
  QDoubleSpinBox* Spin(gui::Gadget field) { return qobject_cast<QDoubleSpinBox*>(Widget(field)); }
  QAbstractButton* Gadget(gui::Gadget button) { return qobject_cast<QAbstractButton*>(Widget(button)); }
  const ui::PreviewView& View() { return program.ViewMenu->View; }

  bool AwaitQuiet(int limitMs = 30000) {
    Settle();
    return RunUntil([&] { return !Bench().Working(); }, limitMs);
  }
  void OpenWerkbank() {
    ActivateMainWindow();
    Choose("&Ansicht", "&Werkbank");
    ASSERT_TRUE(AwaitQuiet());
    ASSERT_NE(program.CurrentTexture, nullptr);
    ASSERT_NE(program.CurrentTexture->Image, nullptr);
  }
  // A click into the number field, where a user puts the cursor.
  void ClickInto(gui::Gadget field) {
    QLineEdit* edit = Spin(field)->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
    Settle();
  }
  void ClickPreview() {
    QTest::mouseClick(Preview(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    Settle();
  }
  // A key as the keyboard sends it: to whatever has the focus.
  void Press(Qt::Key key) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, key);
    Settle();
  }
  void SaveStrip(const std::string& name) {
    fileAnswer = Path(name);
    Choose("&Datei", "&Strip Speichern...");
  }
  void LoadSettings(const std::string& name) {
    fileAnswer = Path(name);
    Choose("&Datei", "Einstellungen &laden...");
  }
  // The playback keys from the focus: pause, a frame on, two back, faster,
  // slower, play. Each does what the view menu says, and nothing else.
  void PlaybackKeysMoveOnlyThePreview() {
    const ui::LiveValues values = Bench().Values();
    const std::size_t steps = Bench().UndoSteps();
    const int published = Bench().Published();
    const int frames = program.CurrentTexture->Frames;

    Press(Qt::Key_Space);
    ASSERT_TRUE(View().Paused) << "Space pauses";
    const int paused = shell.Frame;
    Press(Qt::Key_Right);
    EXPECT_EQ(shell.Frame, (paused + 1) % frames) << "Right steps one frame on";
    Press(Qt::Key_Left);
    Press(Qt::Key_Left);
    EXPECT_EQ(shell.Frame, (paused + frames - 1) % frames) << "Left steps back";
    Press(Qt::Key_Up);
    EXPECT_EQ(View().FramesPerSecond, 15) << "Up plays faster";
    Press(Qt::Key_Down);
    EXPECT_EQ(View().FramesPerSecond, 10) << "Down plays slower";
    Press(Qt::Key_Space);
    EXPECT_FALSE(View().Paused) << "Space plays again";

    RunFor(ui::TWerkbank::cSettleMs + 100);
    EXPECT_EQ(Bench().Values(), values) << "no value changed";
    EXPECT_EQ(Bench().UndoSteps(), steps) << "no undo step";
    EXPECT_FALSE(Bench().Working());
    EXPECT_EQ(Bench().Published(), published) << "nothing recomputed";
  }
};

class PlaybackKeysTest;

// What the user touched in the Werkbank before the keys, and whether the
// preview was clicked after it.
struct Touch {
  const char* Name;
  std::function<void(PlaybackKeysTest&)> Do;
  bool ThenClickPreview;
};

void PrintTo(const Touch& touch, std::ostream* os) { *os << touch.Name; }

class PlaybackKeysTest : public LiveEditingTest, public ::testing::WithParamInterface<Touch> {
 public:
  using LiveEditingTest::Bench;
  using LiveEditingTest::Click;
  using LiveEditingTest::ClickInto;
  using LiveEditingTest::Gadget;
};

TEST_P(PlaybackKeysTest, GoToThePreviewAndNeverChangeAValue) {
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  GetParam().Do(*this);
  ASSERT_TRUE(AwaitQuiet());
  if (GetParam().ThenClickPreview) ClickPreview();
  EXPECT_EQ(QApplication::focusWidget(), Preview()) << "the preview has the keyboard";
  ASSERT_NO_FATAL_FAILURE(PlaybackKeysMoveOnlyThePreview());
}

INSTANTIATE_TEST_SUITE_P(
    Touches, PlaybackKeysTest,
    ::testing::Values(
        Touch{"StrengthFieldThenPreview", [](PlaybackKeysTest& t) { t.ClickInto(t.Bench().StrengthField); }, true},
        Touch{"WavesFieldThenPreview", [](PlaybackKeysTest& t) { t.ClickInto(t.Bench().WavesField); }, true},
        // A radio or check box that was clicked gives the keyboard back by itself.
        Touch{"GaussRadio", [](PlaybackKeysTest& t) { t.Click(t.Gadget(t.Bench().BlurGaussRadio)); }, false},
        Touch{"HoldSeedBox", [](PlaybackKeysTest& t) { t.Click(t.Gadget(t.Bench().HoldSeedBox)); }, false},
        Touch{"NormalMapRadioThenPreview", [](PlaybackKeysTest& t) { t.Click(t.Gadget(t.Bench().NormalMapRadio)); },
              true}),
    [](const ::testing::TestParamInfo<Touch>& info) { return std::string(info.param.Name); });

TEST_F(LiveEditingTest, AFieldClickedIntoTakesTheArrowsAsASpinBoxAndEscapeGivesTheKeysBack) {
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  const std::size_t steps = Bench().UndoSteps();
  ClickInto(Bench().StrengthField);
  QDoubleSpinBox* strength = Spin(Bench().StrengthField);
  ASSERT_TRUE(strength->hasFocus());
  // Deliberately focused: Down steps the value, as a spin box does.
  Press(Qt::Key_Down);
  ASSERT_TRUE(AwaitQuiet());
  EXPECT_EQ(Bench().Values().Pipeline.Draw.Strength, 0.95);
  EXPECT_EQ(program.Made.Pipeline.Draw.Strength, 0.95);
  EXPECT_EQ(Bench().UndoSteps(), steps + 1);
  EXPECT_FALSE(View().Paused);

  // Hovering the preview while the field has the keyboard leaves it there.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(Preview(), &enter);
  EXPECT_TRUE(strength->hasFocus());

  Press(Qt::Key_Escape);
  EXPECT_EQ(QApplication::focusWidget(), Preview()) << "Escape gives the keys back to the preview";
  EXPECT_EQ(strength->text(), QStringLiteral("0,95")) << "the value stays";
  ASSERT_NO_FATAL_FAILURE(PlaybackKeysMoveOnlyThePreview());
  EXPECT_EQ(Bench().Values().Pipeline.Draw.Strength, 0.95);
}

TEST_F(LiveEditingTest, TabToARadioTakesSpaceAndHoveringThePreviewTakesTheKeysBack) {
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  QAbstractButton* gauss = Gadget(Bench().BlurGaussRadio);
  gauss->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(gauss->hasFocus());
  // Reached by Tab, the radio takes Space as radios do.
  Press(Qt::Key_Space);
  ASSERT_TRUE(AwaitQuiet());
  EXPECT_EQ(Bench().Values().Pipeline.Blur, BlurKind::kGauss);
  EXPECT_FALSE(View().Paused);

  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(Preview(), &enter);
  EXPECT_EQ(QApplication::focusWidget(), Preview()) << "hovering the preview gives it the keyboard";
  ASSERT_NO_FATAL_FAILURE(PlaybackKeysMoveOnlyThePreview());
  EXPECT_EQ(Bench().Values().Pipeline.Blur, BlurKind::kGauss);
}

TEST_F(LiveEditingTest, EnterInAFieldKeepsTheTypedValueAndGivesTheKeysBack) {
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  ClickInto(Bench().FramesField);
  QLineEdit* edit = Spin(Bench().FramesField)->findChild<QLineEdit*>();
  edit->selectAll();
  QTest::keyClicks(edit, "12");
  Press(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), Preview());
  ASSERT_TRUE(AwaitQuiet());
  EXPECT_EQ(program.CurrentTexture->Frames, 12);
  EXPECT_EQ(Spin(Bench().FramesField)->text(), QStringLiteral("12"));
}

TEST_F(LiveEditingTest, UndoAndRedoWorkWithTheWerkbankHidden) {
  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  ClickInto(Bench().FramesField);
  QLineEdit* edit = Spin(Bench().FramesField)->findChild<QLineEdit*>();
  edit->selectAll();
  QTest::keyClicks(edit, "12");
  ASSERT_TRUE(AwaitQuiet());
  ASSERT_EQ(program.CurrentTexture->Frames, 12);

  Choose("&Ansicht", "&Werkbank");
  ASSERT_FALSE(Bench().Shown());
  ActivateMainWindow();
  QTest::keyClick(MainWindow(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(AwaitQuiet());
  EXPECT_EQ(program.CurrentTexture->Frames, 8) << "Ctrl+Z with the panel hidden";
  QTest::keyClick(MainWindow(), Qt::Key_Y, Qt::ControlModifier);
  ASSERT_TRUE(AwaitQuiet());
  EXPECT_EQ(program.CurrentTexture->Frames, 12) << "Ctrl+Y with the panel hidden";
  Choose("&Ansicht", "&Werkbank");
  EXPECT_EQ(Spin(Bench().FramesField)->text(), QStringLiteral("12"));
}

// Settings loaded while the Werkbank is hidden: on a fresh start, and over a
// texture the dialogs made with other values.
class HiddenLoadTest : public LiveEditingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HiddenLoadTest, AppearWholeWhenItOpensAndTheNextFertigMakesTheLoadedTexture) {
  ActivateMainWindow();
  if (GetParam()) {
    ASSERT_NO_FATAL_FAILURE(OpenDrawDialog());
    Click(Button(Widget(Draw().DrawWindow), "Fertig"));
    ActivateMainWindow();
    ASSERT_NE(program.CurrentTexture->Image, nullptr);
  }
  ASSERT_EQ(RunCli("--seed 999 --width 64 --height 48 --frames 4 --waves 30 --blur gauss --radius 3 "
                   "--mode normalmap --strength 0.5 --metadata -o '" + Path("cli.png") + "'"),
            0);
  ASSERT_FALSE(Bench().Shown());
  LoadSettings("cli.json");
  Choose("&Ansicht", "&Werkbank");
  ASSERT_TRUE(AwaitQuiet());

  // Every value of the file, not the defaults with the file's seed.
  EXPECT_EQ(Spin(Bench().WidthField)->text(), QStringLiteral("64"));
  EXPECT_EQ(Spin(Bench().HeightField)->text(), QStringLiteral("48"));
  EXPECT_EQ(Spin(Bench().FramesField)->text(), QStringLiteral("4"));
  EXPECT_EQ(Spin(Bench().WavesField)->text(), QStringLiteral("30"));
  EXPECT_EQ(Spin(Bench().SeedField)->text(), QStringLiteral("999"));
  EXPECT_EQ(Spin(Bench().RadiusField)->text(), QStringLiteral("3"));
  EXPECT_EQ(Spin(Bench().StrengthField)->text(), QStringLiteral("0,50"));
  EXPECT_TRUE(Gadget(Bench().BlurGaussRadio)->isChecked());
  EXPECT_TRUE(Gadget(Bench().NormalMapRadio)->isChecked());
  SaveStrip("werkbank.png");
  EXPECT_TRUE(SameBytes(Path("werkbank.png"), Path("cli.png"))) << "the Werkbank made the file's texture";

  // The dialogs start from the same values: Weiter, Weiter, Fertig as they open.
  ASSERT_NO_FATAL_FAILURE(OpenDrawDialog());
  EXPECT_EQ(Water().WaterWidthField.Value, 64);
  EXPECT_EQ(Water().WaterWavesField.Value, 30);
  EXPECT_EQ(Blur().BlurRadiusField.Value, 3);
  EXPECT_TRUE(Button(Widget(Blur().BlurWindow), "Gaussisch")->isChecked());
  EXPECT_TRUE(Button(Widget(Draw().DrawWindow), "Normalmap")->isChecked());
  Click(Button(Widget(Draw().DrawWindow), "Fertig"));
  ActivateMainWindow();
  ASSERT_TRUE(AwaitQuiet());
  SaveStrip("dialogs.png");
  EXPECT_TRUE(SameBytes(Path("dialogs.png"), Path("cli.png"))) << "the next Fertig makes exactly the loaded texture";
}

INSTANTIATE_TEST_SUITE_P(Starts, HiddenLoadTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "OverADialogTexture" : "FreshStart");
                         });

// Every widget Qt paints while it lives, with the area painted in its
// window's coordinates.
class PaintWatch : public QObject {
 public:
  PaintWatch() { QCoreApplication::instance()->installEventFilter(this); }
  std::vector<std::pair<QWidget*, QRect>> Painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      if (auto* widget = qobject_cast<QWidget*>(watched)) {
        const QRect area = static_cast<QPaintEvent*>(event)->rect();
        Painted.emplace_back(widget, QRect(widget->mapTo(widget->window(), area.topLeft()), area.size()));
      }
    }
    return false;
  }
};

TEST_F(LiveEditingTest, AStillPreviewAndAnEmptyWindowAreNotRepainted) {
  ActivateMainWindow();
  RunFor(200);
  int before = paints;
  RunFor(400);
  EXPECT_EQ(paints, before) << "the empty window is drawn once";

  ASSERT_NO_FATAL_FAILURE(OpenWerkbank());
  RunFor(100);
  before = paints;
  {
    PaintWatch watch;
    RunFor(400);
    // The frame number in the status bar changes with the frames; laying
    // out its new text, the window also paints the separator between the
    // preview and the dock. The dock's gadgets and the menus stay as drawn.
    QWidget* statusBar = MainWindow()->statusBar();
    const QRect preview(Preview()->mapTo(MainWindow(), QPoint(0, 0)), Preview()->size());
    const QRect bar(statusBar->mapTo(MainWindow(), QPoint(0, 0)), statusBar->size());
    const QRect dock(Widget(Bench().Dock)->mapTo(MainWindow(), QPoint(0, 0)), Widget(Bench().Dock)->size());
    const QRect separator(QPoint(preview.right() + 1, 0), QPoint(dock.left() - 1, MainWindow()->height() - 1));
    for (const auto& [painted, area] : watch.Painted) {
      EXPECT_TRUE(preview.contains(area) || bar.contains(area) || separator.contains(area))
          << "playing repaints only the preview: also " << painted->metaObject()->className() << " at "
          << area.x() << ", " << area.y() << ", " << area.width() << " x " << area.height();
    }
  }
  EXPECT_GT(paints, before + 3) << "playing, the preview is repainted";

  ClickPreview();
  Press(Qt::Key_Space);
  ASSERT_TRUE(View().Paused);
  RunFor(100);
  before = paints;
  RunFor(400);
  EXPECT_EQ(paints, before) << "paused, nothing repaints";
  const int frame = shell.Frame;
  Press(Qt::Key_Right);
  EXPECT_EQ(paints, before + 1) << "a step paints the one new frame";
  EXPECT_EQ(shell.Frame, (frame + 1) % program.CurrentTexture->Frames);
}

}  // namespace
}  // namespace vundral::app
