// Windows, menus, gadget state, layout and the status bar on real widgets.
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>

#include "qt_fixture.h"

namespace vundral::gui {
namespace {

constexpr int kMainStyle = 559;    // title, resizable, menu bar, status bar, client size, centred
constexpr int kDialogStyle = 609;  // title, client size, hidden, centred

// Integer halving truncates, so for odd sizes the centre may differ from Qt's by a pixel;
// ExpectNear allows that.
QPoint Centre(const QRect& r) { return {r.x() + r.width() / 2, r.y() + r.height() / 2}; }

// Allows one pixel of difference on each axis.
void ExpectNear(QPoint actual, QPoint expected, const char* what) {
  EXPECT_LE(std::abs(actual.x() - expected.x()), 1) << what;
  EXPECT_LE(std::abs(actual.y() - expected.y()), 1) << what;
}

// Tests call BuildMainWindow when they need the main window, then add their own gadgets.
class WindowTest : public QtToolkitTest {
 protected:
  // The main window as the program builds it: menus first, then the bar is
  // shown, then the dialog and the canvas that fills the client area.
  void BuildMainWindow() {
    // Top-level menu items take the window as their parent, and the items take their menu; an item
    // with empty text and tag 0 makes a separator.
    main = gui.CreateWindow("Vundral v1.0", 100, 100, 300, 200, kNoGadget, kMainStyle);
    fileMenu = gui.CreateMenuItem("&Datei", 0, main);
    saveItem = gui.CreateMenuItem("&Frames Speichern...", 1, fileMenu);
    separator = gui.CreateMenuItem("", 0, fileMenu);
    quitItem = gui.CreateMenuItem("Be&enden", 3, fileMenu);
    textureMenu = gui.CreateMenuItem("&Textur", 0, main);
    // Builds the menu bar from the items created so far, so it must come after them.
    gui.UpdateWindowMenu(main);
  }

  Gadget main = kNoGadget, fileMenu = kNoGadget, saveItem = kNoGadget, separator = kNoGadget,
         quitItem = kNoGadget, textureMenu = kNoGadget;
};

// The client size excludes the menu bar and the status bar. The window's frame is centred on the
// primary screen's available area, within one pixel.
TEST_F(WindowTest, MainWindowHasItsTitleClientSizeBarsAndIsCentredOnTheScreen) {
  BuildMainWindow();
  auto* window = qobject_cast<QMainWindow*>(gui.WidgetOf(main));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Vundral v1.0"));
  EXPECT_EQ(gui.GetText(main), "Vundral v1.0");
  EXPECT_EQ(gui.ClientSize(main), (Size{300, 200}));
  EXPECT_TRUE(window->isVisible());
  EXPECT_GT(window->menuBar()->height(), 0);
  EXPECT_TRUE(window->statusBar()->isVisible());
  EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
  ExpectNear(Centre(window->frameGeometry()), Centre(QGuiApplication::primaryScreen()->availableGeometry()),
             "main window centre");

  // The size still holds once Qt has laid the window out.
  QTest::qWait(20);
  EXPECT_EQ(gui.ClientSize(main), (Size{300, 200}));
}

TEST_F(WindowTest, EveryGadgetKnowsWhatItWasMadeIn) {
  // The user interface hands an event to the owner of the nearest gadget
  // around its source; a wrong parent sends it to the wrong owner.
  BuildMainWindow();
  const Gadget dialog = gui.CreateWindow("Wasser", 0, 0, 210, 290, main, kDialogStyle);
  const Gadget group = gui.CreatePanel("Animation", 5, 5, 200, 80, dialog, PanelStyle::kGroup);
  const Gadget field = gui.CreateTextField("128", 5, 5, 40, 20, group, 0);
  const Gadget button = gui.CreateButton("Weiter", 105, 265, 100, 22, dialog, ButtonStyle::kOk);
  const Gadget dock = gui.CreateDock("Werkbank", 240, 400, main);
  const Gadget number = gui.CreateNumberField(NumberFieldSpec{0, 10, 0, 1, ""}, 5, 5, 60, 20, dock);
  const Gadget bar = gui.CreateProgressBar(5, 40, 100, 10, dock);
  const Gadget canvas = gui.CreateCanvas(0, 0, 100, 100, main, 0);
  const Gadget cancel = gui.CreateStatusButton(main, "Abbrechen");
  const Gadget timer = gui.CreateTimer(60);
  // Each pair is a gadget and the parent ParentOf must give for it. The timer and the main window
  // have none, and 9999, a gadget never made, also gives kNoGadget.
  const struct {
    Gadget Child;
    Gadget Parent;
  } cases[] = {
      {main, kNoGadget}, {fileMenu, main},   {saveItem, fileMenu}, {separator, fileMenu},
      {dialog, main},    {group, dialog},    {field, group},       {button, dialog},
      {dock, main},      {number, dock},     {bar, dock},          {canvas, main},
      {cancel, main},    {timer, kNoGadget}, {9999, kNoGadget},
  };
  for (const auto& c : cases) EXPECT_EQ(gui.ParentOf(c.Child), c.Parent) << "gadget " << c.Child;
}

// A dialog with a parent window is made as a Qt::Tool child, hidden until Show, with equal minimum
// and maximum sizes; Show centres its frame on the parent's frame.
TEST_F(WindowTest, DialogIsAHiddenFixedToolWindowCentredOnItsParent) {
  BuildMainWindow();
  const Gadget dialog = gui.CreateWindow("Wasser", 0, 0, 210, 290, main, kDialogStyle);
  QWidget* widget = gui.WidgetOf(dialog);
  EXPECT_FALSE(widget->isVisible());
  EXPECT_EQ(widget->parentWidget(), gui.WidgetOf(main));
  EXPECT_EQ(widget->windowType(), Qt::Tool);
  EXPECT_EQ(gui.ClientSize(dialog), (Size{210, 290}));
  EXPECT_EQ(widget->minimumSize(), widget->maximumSize()) << "not resizable";

  gui.Show(dialog);
  EXPECT_TRUE(widget->isVisible());
  ExpectNear(Centre(widget->frameGeometry()), Centre(gui.WidgetOf(main)->frameGeometry()), "dialog centre");
  gui.Hide(dialog);
  EXPECT_FALSE(widget->isVisible());
}

TEST_F(WindowTest, MenusCarryTheirTextsAndEnabledStates) {
  BuildMainWindow();
  QMenu* file = gui.MenuOf(fileMenu);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->title(), QStringLiteral("&Datei"));
  // Three actions: save, the separator and quit. The menu bar holds two, one per top-level menu.
  ASSERT_EQ(file->actions().size(), 3);
  EXPECT_EQ(file->actions()[0], gui.ActionOf(saveItem));
  EXPECT_TRUE(file->actions()[1]->isSeparator());
  EXPECT_EQ(gui.GetText(quitItem), "Be&enden");
  EXPECT_EQ(qobject_cast<QMainWindow*>(gui.WidgetOf(main))->menuBar()->actions().size(), 2);

  // Disabling a menu disables its menuAction but not the items inside; the texture menu stays
  // enabled.
  gui.Disable(fileMenu);
  gui.Disable(saveItem);
  EXPECT_FALSE(file->menuAction()->isEnabled()) << "the whole menu";
  EXPECT_FALSE(gui.ActionOf(saveItem)->isEnabled());
  EXPECT_TRUE(gui.ActionOf(quitItem)->isEnabled());
  EXPECT_TRUE(gui.MenuOf(textureMenu)->menuAction()->isEnabled());

  // Re-enabling the menu leaves save disabled, since save's own state was set separately.
  gui.Enable(fileMenu);
  EXPECT_TRUE(file->menuAction()->isEnabled());
  EXPECT_FALSE(gui.ActionOf(saveItem)->isEnabled()) << "an item keeps its own state";
  gui.Enable(saveItem);
  EXPECT_TRUE(gui.ActionOf(saveItem)->isEnabled());
}

// GetText and SetText round-trip on labels, fields, buttons, group panels, windows and menu items,
// with the & mnemonic kept as given.
TEST_F(WindowTest, TextsOfEveryKindOfGadget) {
  BuildMainWindow();
  const Gadget dialog = gui.CreateWindow("Zeichnen", 0, 0, 210, 200, main, kDialogStyle);
  const Gadget group = gui.CreatePanel("Animation", 5, 5, 200, 80, dialog, PanelStyle::kGroup);
  const Gadget label = gui.CreateLabel("Max. Höhe:", 0, 5, 80, 22, group, 0);
  const Gadget field = gui.CreateTextField("1.0", 150, 0, 40, 22, group, 0);
  const Gadget button = gui.CreateButton("Weiter", 105, 125, 100, 22, dialog, ButtonStyle::kOk);
  struct Case {
    Gadget gadget;
    const char* before;
    const char* after;
  };
  const Case cases[] = {{label, "Max. Höhe:", "Grösse:"},
                        {field, "1.0", "0.5"},
                        {button, "Weiter", "Fertig"},
                        {group, "Animation", "Wellen"},
                        {dialog, "Zeichnen", "Weichzeichner"},
                        {saveItem, "&Frames Speichern...", "&Strip Speichern..."}};
  for (const Case& c : cases) {
    EXPECT_EQ(gui.GetText(c.gadget), c.before);
    gui.SetText(c.gadget, c.after);
    EXPECT_EQ(gui.GetText(c.gadget), c.after);
  }
  EXPECT_EQ(qobject_cast<QLabel*>(gui.WidgetOf(label))->text(), QStringLiteral("Grösse:"));
  EXPECT_TRUE(DrainInput().empty()) << "setting a field's text is no action";
}

// The ClientSize of a group panel is its inner area, smaller than the 200 x 110 outer size that
// GadgetSize returns. A child as wide as that inner area must fit inside it.
TEST_F(WindowTest, GroupPanelChildrenSitInItsInnerAreaBelowTheTitle) {
  BuildMainWindow();
  // Built while its window is hidden, as the dialogs are.
  const Gadget dialog = gui.CreateWindow("Weichzeichner", 0, 0, 210, 155, main, kDialogStyle);
  const Gadget group = gui.CreatePanel("Weichzeichner", 5, 5, 200, 110, dialog, PanelStyle::kGroup);
  // Expected to be between 181 and 199 pixels wide, the frame taking a few pixels.
  const int pw = gui.ClientSize(group).Width;
  EXPECT_GT(pw, 180) << "nearly the panel's width";
  EXPECT_LT(pw, 200);
  EXPECT_EQ(gui.GadgetSize(group), (Size{200, 110}));
  const Gadget radio = gui.CreateButton("Kein Weichzeichner", 0, 0, pw, 22, group, ButtonStyle::kRadio);
  gui.Show(dialog);

  QWidget* box = gui.WidgetOf(group);
  QWidget* child = gui.WidgetOf(radio);
  // The child's rectangle in the panel's coordinates.
  const QRect inBox(child->mapTo(box, QPoint(0, 0)), child->size());
  EXPECT_GT(inBox.top(), 10) << "below the title";
  EXPECT_GT(inBox.left(), 0) << "inside the frame";
  // QRect's right is left + width - 1, so 199 is the panel's last column.
  EXPECT_LE(inBox.right(), 199) << "a child as wide as the inner area fits";
  // The visible region equals the whole child only if nothing cuts it off.
  EXPECT_EQ(child->visibleRegion().boundingRect().size(), child->size()) << "and is not clipped";
}

TEST_F(WindowTest, ShowHideEnableDisableActOnGadgets) {
  BuildMainWindow();
  const Gadget label = gui.CreateLabel("Radius:", 0, 70, 80, 22, main, 0);
  const Gadget button = gui.CreateButton("Laden", 70, 30, 120, 22, main, ButtonStyle::kPlain);
  gui.Hide(label);
  gui.Disable(button);
  EXPECT_FALSE(gui.WidgetOf(label)->isVisible());
  EXPECT_FALSE(gui.WidgetOf(button)->isEnabled());
  gui.Show(label);
  gui.Enable(button);
  EXPECT_TRUE(gui.WidgetOf(label)->isVisible());
  EXPECT_TRUE(gui.WidgetOf(button)->isEnabled());
}

// A locked edge keeps its distance to the same side of the client area; a gadget with no locked
// edge keeps its position and size.
TEST_F(WindowTest, LockedEdgesKeepTheirDistanceWhenTheClientAreaGrows) {
  BuildMainWindow();
  struct Case {
    bool left, top, right, bottom;
    QRect expected;  // after the client area grows from 300 x 200 to 400 x 260
  };
  const QRect start(10, 20, 50, 30);  // 240 from the right, 150 from the bottom
  // First case, all edges locked: the 240 and 150 distances stay, so the width is 400 - 10 - 240 =
  // 150 and the height 260 - 20 - 150 = 90. Second case, right and bottom only: x = 400 - 240 - 50
  // = 110 and y = 260 - 150 - 30 = 80, with the size kept.
  const Case cases[] = {
      {true, true, true, true, QRect(10, 20, 150, 90)},
      {false, false, true, true, QRect(110, 80, 50, 30)},
      {true, true, false, false, start},
      {true, false, true, false, QRect(10, 20, 150, 30)},
      {false, false, false, false, start},
  };
  std::vector<Gadget> labels;
  for (const Case& c : cases) {
    labels.push_back(gui.CreateLabel("x", start.x(), start.y(), start.width(), start.height(), main, 0));
    gui.SetLayout(labels.back(), c.left, c.top, c.right, c.bottom);
  }
  // A canvas locked on all four edges grows with the client area.
  const Gadget canvas = gui.CreateCanvas(0, 0, 300, 200, main, 0);
  gui.SetLayout(canvas, true, true, true, true);

  QWidget* window = gui.WidgetOf(main);
  // Growing the widget by 100 x 60 must grow the client area by exactly as much, so the bars keep
  // their heights.
  window->resize(window->size() + QSize(100, 60));
  ASSERT_EQ(gui.ClientSize(main), (Size{400, 260}));
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(gui.WidgetOf(labels[i])->geometry(), cases[i].expected) << "case " << i;
  }
  EXPECT_EQ(gui.GadgetSize(canvas), (Size{400, 260})) << "the canvas fills the client area";
}

// The status bar holds a label for the text and a progress bar that shows only while a progress
// value is set.
TEST_F(WindowTest, StatusTextAndProgressBar) {
  BuildMainWindow();
  auto* window = qobject_cast<QMainWindow*>(gui.WidgetOf(main));
  auto* progress = window->statusBar()->findChild<QProgressBar*>();
  ASSERT_NE(progress, nullptr);
  EXPECT_FALSE(progress->isVisible()) << "hidden until a long step reports";

  gui.SetStatusText(main, "Berechne Wasser. Bitte warten...");
  // 0.5 is shown as 50% and 1.0 as 100%.
  gui.SetProgress(main, 0.5);
  EXPECT_NE(window->statusBar()->findChild<QLabel*>(), nullptr);
  EXPECT_EQ(window->statusBar()->findChild<QLabel*>()->text(), QStringLiteral("Berechne Wasser. Bitte warten..."));
  EXPECT_TRUE(progress->isVisible());
  EXPECT_EQ(progress->text(), QStringLiteral("50%"));
  gui.SetProgress(main, 1.0);
  EXPECT_EQ(progress->text(), QStringLiteral("100%"));

  // A negative progress hides the bar again.
  gui.SetProgress(main, -1.0);
  gui.SetStatusText(main, "");
  EXPECT_FALSE(progress->isVisible());
  EXPECT_EQ(gui.ClientSize(main), (Size{300, 200})) << "the status bar does not take from the client area";
}

TEST_F(WindowTest, PanelsShowTheirColourAndAFittedCentredPicture) {
  BuildMainWindow();
  const Gadget swatch = gui.CreatePanel("", 10, 10, 40, 22, main, PanelStyle::kSwatch);
  // The swatch is painted in the set colour; (20, 11) is its middle.
  gui.SetGadgetColor(swatch, 12, 200, 99);
  const QImage shot = gui.WidgetOf(swatch)->grab().toImage();
  EXPECT_EQ(shot.pixelColor(20, 11), QColor(12, 200, 99));

  // 2 x 1 picture, left red and right blue, on a 60 x 60 panel: drawn about
  // 58 x 29 in the middle, with the panel's background above and below.
  const Gadget preview = gui.CreatePanel("", 60, 10, 60, 60, main, PanelStyle::kSunken);
  // A black background, so any pixel outside the picture reads as black.
  gui.SetGadgetColor(preview, 0, 0, 0);
  TPixmap picture(2, 1);
  picture.WritePixel(0, 0, MakeArgb(255, 255, 0, 0));
  picture.WritePixel(1, 0, MakeArgb(255, 0, 0, 255));
  gui.SetPanelPixmap(preview, picture);
  picture.WritePixel(0, 0, MakeArgb(255, 0, 255, 0));  // the panel keeps its own copy
  const QImage panel = gui.WidgetOf(preview)->grab().toImage();
  // In the middle row the left half is red and the right half blue. Rows 8 and 52 lie above and
  // below the picture, which is about 29 rows high and centred on row 30.
  EXPECT_EQ(panel.pixelColor(10, 30), QColor(255, 0, 0));
  EXPECT_EQ(panel.pixelColor(50, 30), QColor(0, 0, 255));
  EXPECT_EQ(panel.pixelColor(30, 8), QColor(0, 0, 0));
  EXPECT_EQ(panel.pixelColor(30, 52), QColor(0, 0, 0));
}

TEST_F(WindowTest, ScreenshotOfTheMainWindowAndADialog) {
  BuildMainWindow();
  const Gadget canvas = gui.CreateCanvas(0, 0, 300, 200, main, 0);
  // Draws into the canvas through the activate, clear, draw, present sequence before the window is
  // captured.
  gui.ActivateCanvas(canvas);
  gui.ClearCanvas();
  gui.DrawText("Noch keine Textur erzeugt", 0, 0);
  gui.Present();
  gui.SetStatusText(main, "Berechne Wasser. Bitte warten...");
  gui.SetProgress(main, 0.4);

  const Gadget dialog = gui.CreateWindow("Weichzeichner", 0, 0, 210, 155, main, kDialogStyle);
  const Gadget panel = gui.CreatePanel("Weichzeichner", 5, 5, 200, 110, dialog, PanelStyle::kGroup);
  const int pw = gui.ClientSize(panel).Width;
  const Gadget none = gui.CreateButton("Kein Weichzeichner", 0, 0, pw, 22, panel, ButtonStyle::kRadio);
  gui.SetButtonState(none, 1);
  gui.CreateButton("Durchschnitt", 0, 20, pw, 22, panel, ButtonStyle::kRadio);
  gui.CreateButton("Gaussisch", 0, 40, pw, 22, panel, ButtonStyle::kRadio);
  gui.CreateLabel("Radius:", 0, 70, 80, 22, panel, 0);
  gui.CreateTextField("4", 150, 65, 40, 22, panel, 0);
  gui.CreateButton("Abbrechen", 5, 125, 100, 22, dialog, ButtonStyle::kCancel);
  gui.CreateButton("Weiter", 105, 125, 100, 22, dialog, ButtonStyle::kOk);
  gui.Show(dialog);
  // Gives Qt time to lay out and paint the shown dialog before grab.
  QTest::qWait(20);

  // VUNDRAL_ARTIFACT_DIR is a macro that the build defines; mkpath creates the folder if it is
  // missing.
  const QString folder = QStringLiteral(VUNDRAL_ARTIFACT_DIR);
  ASSERT_TRUE(QDir().mkpath(folder));
  const QImage mainShot = gui.WidgetOf(main)->grab().toImage();
  const QImage dialogShot = gui.WidgetOf(dialog)->grab().toImage();
  ASSERT_FALSE(mainShot.isNull());
  EXPECT_TRUE(mainShot.save(folder + QStringLiteral("/gui_main_window.png")));
  EXPECT_TRUE(dialogShot.save(folder + QStringLiteral("/gui_blur_dialog.png")));
}

}  // namespace
}  // namespace vundral::gui
