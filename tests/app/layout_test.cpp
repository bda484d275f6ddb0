// The dialogs as laid out on this system's fonts: every text the user reads
// fits its gadget.
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>

#include "app_fixture.h"

namespace vundral::app {
namespace {

using LayoutTest = AppTest;

TEST_F(LayoutTest, NoTextInTheDialogsIsClipped) {
  for (gui::Gadget dialog : {Water().WaterWindow, Blur().BlurWindow, Draw().DrawWindow}) {
    QWidget* window = Widget(dialog);
    window->show();
    Settle();
    const std::string title = window->windowTitle().toStdString();
    for (const QLabel* label : window->findChildren<QLabel*>()) {
      if (label->text().isEmpty()) continue;
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
          << title << ": \"" << label->text().toStdString() << "\"";
    }
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
      // The style's size hint: indicator, text and margins.
      EXPECT_LE(button->sizeHint().width(), button->width()) << title << ": \"" << button->text().toStdString() << "\"";
    }
    for (const QLineEdit* field : window->findChildren<QLineEdit*>()) {
      // Room for the widest text a field shows ("-360", "1.000") beside the frame.
      const int text = field->fontMetrics().horizontalAdvance(field->text());
      EXPECT_LE(text + 6, field->width()) << title << ": field showing \"" << field->text().toStdString() << "\"";
    }
    window->hide();
  }
}

// Every wait message the program shows, at the window size given, read in
// full or elided with "…", never cut off at the progress bar.
void ExpectStatusTextsReadable(AppTest& test, gui::QtToolkit& gui, gui::Gadget window, const char* size) {
  const char* messages[] = {
      "Berechne Wasser. Bitte warten...",   "Weichzeichnen. Bitte warten...",
      "Zeichne Heightmap. Bitte warten...", "Zeichne Normalmap. Bitte warten...",
      "Zeichne Textur. Bitte warten...",
  };
  auto* main = qobject_cast<QMainWindow*>(gui.WidgetOf(window));
  QLabel* label = main->statusBar()->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  for (const char* message : messages) {
    gui.SetStatusText(window, message);
    gui.SetProgress(window, 0.5);
    const QString shown = label->text();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width())
        << size << ": \"" << shown.toStdString() << "\" is cut off";
    EXPECT_TRUE(shown == QString::fromUtf8(message) || shown.endsWith(QChar(0x2026)))
        << size << ": \"" << shown.toStdString() << "\"";
    EXPECT_LE(label->geometry().right(), main->statusBar()->findChild<QProgressBar*>()->geometry().left())
        << "the text stays left of the progress bar";
  }
  gui.SetProgress(window, -1.0);
  gui.SetStatusText(window, "");
  (void)test;
}

TEST_F(LayoutTest, WaitMessagesFitTheStatusBarOfTheFirstWindowInFull) {
  Settle();
  auto* main = MainWindow();
  QLabel* label = main->statusBar()->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  ExpectStatusTextsReadable(*this, gui, program.MainWindow, "300 x 200");
  gui.SetStatusText(program.MainWindow, "Zeichne Normalmap. Bitte warten...");
  gui.SetProgress(program.MainWindow, 0.5);
  EXPECT_EQ(label->text(), QStringLiteral("Zeichne Normalmap. Bitte warten...")) << "not elided at the first size";
}

TEST_F(LayoutTest, TheMainWindowKeepsAUsefulSmallestSize) {
  Settle();
  auto* main = MainWindow();
  main->resize(60, 40);
  Settle();
  QWidget* canvas = Widget(program.PreviewCanvas);
  EXPECT_GE(canvas->width(), 160) << "the preview stays";
  EXPECT_GE(canvas->height(), 100) << "the preview stays";
  // Both menus stay in the bar, none behind the overflow arrow.
  for (QAction* menu : main->menuBar()->actions()) {
    const QRect at = main->menuBar()->actionGeometry(menu);
    EXPECT_FALSE(at.isEmpty()) << menu->text().toStdString();
    EXPECT_LE(at.right(), main->menuBar()->width()) << menu->text().toStdString();
  }
  ExpectStatusTextsReadable(*this, gui, program.MainWindow, "smallest");
}

}  // namespace
}  // namespace vundral::app
