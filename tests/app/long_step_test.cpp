// What the screen shows while a long step runs: the dialog that started it
// is gone, the main window drawn again where it was, and the wait message
// and progress bar are up.
#include <QApplication>
#include <QEvent>
#include <QProgressBar>
#include <QStatusBar>

#include <string>
#include <vector>

#include "app_fixture.h"

namespace vundral::app {
namespace {

// Notes, in order, the events of the watched widgets that show on screen.
class ScreenLog : public QObject {
 public:
  struct Entry {
    QObject* Widget;
    QEvent::Type Type;
  };
  explicit ScreenLog(std::vector<QObject*> watched) : watched_(std::move(watched)) {
    qApp->installEventFilter(this);
  }
  ~ScreenLog() override { qApp->removeEventFilter(this); }

  // Position of the first entry of that widget and type after position from; -1 when none.
  int Find(QObject* widget, QEvent::Type type, int from = 0) const {
    for (int i = from; i < int(entries_.size()); ++i) {
      if (entries_[std::size_t(i)].Widget == widget && entries_[std::size_t(i)].Type == type) return i;
    }
    return -1;
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Hide || type == QEvent::Paint || type == QEvent::Show) &&
        std::find(watched_.begin(), watched_.end(), object) != watched_.end()) {
      entries_.push_back({object, type});
    }
    return false;
  }

 private:
  std::vector<QObject*> watched_;
  std::vector<Entry> entries_;
};

using LongStepTest = AppTest;

TEST_F(LongStepTest, TheDialogIsGoneAndTheMainWindowDrawnAgainBeforeTheStepRuns) {
  struct Case {
    const char* Dialog;
    gui::Gadget Window;
    const char* Button;
  };
  Choose("&Textur", "&Wasser");
  const Case cases[] = {
      {"Wasser", Water().WaterWindow, "Weiter"},
      {"Weichzeichner", Blur().BlurWindow, "Weiter"},
      {"Zeichnen", Draw().DrawWindow, "Fertig"},
  };
  QWidget* canvas = Widget(program.PreviewCanvas);
  QProgressBar* progress = MainWindow()->statusBar()->findChild<QProgressBar*>();
  ASSERT_NE(progress, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Dialog);
    QWidget* dialog = Widget(c.Window);
    ASSERT_TRUE(WaitActive(c.Window));
    if (c.Window == Blur().BlurWindow) Click(Button(dialog, "Gaussisch"));  // "Kein" has no long step
    QAbstractButton* go = Button(dialog, c.Button);
    ScreenLog log({dialog, canvas, progress});
    Click(go);
    const int hidden = log.Find(dialog, QEvent::Hide);
    ASSERT_GE(hidden, 0);
    const int drawn = log.Find(canvas, QEvent::Paint, hidden);
    const int stepShown = log.Find(progress, QEvent::Show, hidden);
    ASSERT_GE(stepShown, 0) << "the step shows its progress";
    EXPECT_GE(drawn, 0) << "the main window is drawn again after the dialog went";
    EXPECT_LT(drawn, stepShown) << "before the step starts";
  }
}

}  // namespace
}  // namespace vundral::app
