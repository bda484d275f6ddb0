/*
 * A test fixture that drives the whole program through a real Qt toolkit. AppTest replaces the
 * requesters with stubs that fail the test when an unexpected one appears, and gives each test its
 * own temporary folder. It runs the program's main loop itself: RunUntil pumps Qt events and calls
 * shell.RunOnce, and after every event handled it checks that the menus' enablement matches the
 * program's state. GatedQtToolkit wraps QtToolkit so that background jobs wait on a shared gate
 * until ReleaseJobs. It also records which windows the program itself showed or hid. Helpers act
 * like a user (menu choices, mouse clicks, typing) and then Settle; free functions compare output
 * files and pictures.
 */
#include "app_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QRadioButton>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/cli/error_text.h"
#include "engine/random_source.h"
#include "io/image_io.h"
#include "ui/commands.h"
#include "ui/settings_blur.h"
#include "ui/settings_draw.h"
#include "ui/settings_export.h"
#include "ui/settings_water.h"

namespace vundral::app {

namespace fs = std::filesystem;

// Lets gtest print MenuStates in failure messages, using the menus' own German names.
void PrintTo(const MenuStates& m, std::ostream* os) {
  *os << "{Datei " << m.File << " (Frames " << m.SaveFrames << ", Strip " << m.SaveStrip << ", Beenden "
      << m.Exit << "), Textur " << m.Texture << " (Wasser " << m.Water << ", Weichzeichner " << m.Blur
      << ", Zeichnen " << m.Draw << ")}";
}

AppTest::AppTest(gui::Language language) : language_(language) {
  // Each file request is recorded and answered with whatever fileAnswer holds at the moment of the
  // request, so a test sets it before the action that asks.
  gui.RequestFile = [this](const gui::FileRequest& request) {
    fileRequests.push_back(request);
    return fileAnswer;
  };
  // The colour, message and question requesters each fail the test when called; the question
  // answers no, so the program carries on down its refusal path.
  gui.RequestColor = [](const gui::Rgb&) -> std::optional<gui::Rgb> {
    ADD_FAILURE() << "unexpected colour requester";
    return std::nullopt;
  };
  gui.ShowMessage = [](gui::Gadget, const std::string& title, const std::string& text) {
    ADD_FAILURE() << "unexpected message \"" << title << "\": " << text;
  };
  gui.AskYesNo = [](gui::Gadget, const std::string& title, const std::string& text) {
    ADD_FAILURE() << "unexpected question \"" << title << "\": " << text;
    return false;
  };
  // The process id and the test's name give each test its own folder; remove_all first clears
  // anything left by an earlier run with the same name.
  dir_ = fs::temp_directory_path() / ("vundral-app-" + std::to_string(::getpid()) + "-" +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

// Only jobs that reach the gate's wait after this call are held; a job already past the wait runs
// on.
void GatedQtToolkit::HoldJobs() {
  const std::lock_guard lock(gate_->mutex);
  gate_->open = false;
}

void GatedQtToolkit::ReleaseJobs() {
  {
    const std::lock_guard lock(gate_->mutex);
    gate_->open = true;
  }
  // Notifying after the lock is released is enough, because the wait's predicate rechecks open, so
  // a job that wakes early simply waits again.
  gate_->opened.notify_all();
}

void GatedQtToolkit::Show(gui::Gadget gadget) {
  // Recorded before delegating, so ShownByProgram follows the program's last request even when a
  // test later shows or hides the widget directly.
  shownByProgram_[gadget] = true;
  QtToolkit::Show(gadget);
}

void GatedQtToolkit::Hide(gui::Gadget gadget) {
  shownByProgram_[gadget] = false;
  QtToolkit::Hide(gadget);
}

bool GatedQtToolkit::ShownByProgram(gui::Gadget gadget) const {
  const auto it = shownByProgram_.find(gadget);
  // A gadget that the program never showed or hid counts as not shown.
  return it != shownByProgram_.end() && it->second;
}

gui::Gadget GatedQtToolkit::StartJob(std::function<void(const gui::JobNews& news)> work) {
  // The wrapped job blocks on the gate before doing any of its work; the lock is dropped before
  // work runs, so the released jobs can proceed side by side.
  return QtToolkit::StartJob([gate = gate_, work = std::move(work)](const gui::JobNews& news) {
    {
      std::unique_lock lock(gate->mutex);
      gate->opened.wait(lock, [&] { return gate->open; });
    }
    work(news);
  });
}

AppTest::~AppTest() {
  // A held job would keep the program's end waiting for it.
  gui.ReleaseJobs();
  // The next test starts as a first start again (the program reads what it
  // remembers while it is built, before a test's own code runs).
  QSettings(QSettings::IniFormat, QSettings::UserScope, "vundral", "vundral").clear();
  // The error_code overload keeps a failed cleanup from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

// --- the main loop ---

bool AppTest::RunUntil(const std::function<bool()>& done, int limitMs) {
  QElapsedTimer clock;
  clock.start();
  // Each round handles Qt's events first, then tests done, then the time limit. With no toolkit
  // event waiting, it sleeps 1 ms rather than calling RunOnce. An ExitRequest sets exitCode, which
  // ends the loop, and done() is then tested once more.
  while (!exitCode) {
    QCoreApplication::processEvents();
    if (done()) return true;
    if (clock.elapsed() > limitMs) return false;
    if (gui.PendingEvents() == 0) {
      QTest::qWait(1);  // the 60 Hz timer brings the next event soon
      continue;
    }
    try {
      shell.RunOnce();
    } catch (const gui::ExitRequest& exit) {
      exitCode = exit.Code;
    }
    // Counts the paint events that RunOnce handled; tests use the count to see whether a change
    // was drawn.
    if (gui.CurrentEvent().Id == gui::EventId::kPaint) ++paints;
    if (!exitCode) ExpectEnablementTold();
  }
  return done();
}

void AppTest::ExpectEnablementTold() {
  // A state changed without Program::StateChanged leaves the menus behind
  // what the program's state allows. A dialog's window a test showed or
  // hid by hand is no change of the program's.
  for (const gui::Gadget window : {program.WaterDialog->WaterWindow, program.BlurDialog->BlurWindow,
                                   program.DrawDialog->DrawWindow, program.ExportDialog->ExportWindow}) {
    // If any dialog window's visibility differs from what the program last asked for, the check is
    // skipped for this round.
    if (gui.IsShown(window) != gui.ShownByProgram(window)) return;
  }
  // VisitEnablement gives each command gadget the enabled state that the program's state calls
  // for; the ASSERT inside the lambda leaves only the lambda, so the other gadgets are still
  // checked.
  program.Commands.VisitEnablement(ui::StateOf(program), [this](gui::Gadget gadget, bool enabled) {
    const QAction* action = gui.ActionOf(gadget);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->isEnabled(), enabled) << '"' << action->text().toStdString()
                                            << "\" does not follow the program's state";
  });
}

void AppTest::RunFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  // The extra second only bounds the loop; done becomes true once ms have passed.
  RunUntil([&] { return clock.elapsed() >= ms; }, ms + 1000);
}

void AppTest::Settle() {
  EXPECT_TRUE(RunUntil([this] { return gui.PendingEvents() == 0; })) << "the loop never caught up";
}

// --- what the user sees ---

QMainWindow* AppTest::MainWindow() const { return qobject_cast<QMainWindow*>(Widget(program.MainWindow)); }

// Menu and item texts must match exactly, including the & marker; an empty item returns the menu's
// title action, and no match gives nullptr.
QAction* AppTest::MenuAction(const QString& menu, const QString& item) const {
  for (QAction* title : MainWindow()->menuBar()->actions()) {
    if (title->text() != menu || title->menu() == nullptr) continue;
    if (item.isEmpty()) return title;
    for (QAction* action : title->menu()->actions()) {
      if (action->text() == item) return action;
    }
  }
  return nullptr;
}

MenuStates AppTest::Menus() const {
  // A missing menu or item adds a test failure and counts as disabled, so Menus() still returns a
  // whole MenuStates.
  auto enabled = [this](const QString& menu, const QString& item = {}) {
    QAction* action = MenuAction(menu, item);
    EXPECT_NE(action, nullptr) << menu.toStdString() << " " << item.toStdString();
    return action != nullptr && action->isEnabled();
  };
  return MenuStates{.File = enabled("&Datei"),
                    .Texture = enabled("&Textur"),
                    .SaveFrames = enabled("&Datei", "&Frames Speichern..."),
                    .SaveStrip = enabled("&Datei", "&Strip Speichern..."),
                    .Exit = enabled("&Datei", "Be&enden"),
                    .Water = enabled("&Textur", "&Wasser"),
                    .Blur = enabled("&Textur", "&Weichzeichner"),
                    .Draw = enabled("&Textur", "&Zeichnen")};
}

QAbstractButton* AppTest::Button(QWidget* window, const QString& text) const {
  // The first button with exactly this text in findChildren order wins; when none matches, Click's
  // null check then stops the calling helper.
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (button->text() == text) return button;
  }
  ADD_FAILURE() << "no button \"" << text.toStdString() << "\" in " << window->windowTitle().toStdString();
  return nullptr;
}

QImage AppTest::Canvas() const {
  // RGB32 gives every pixel full alpha, as qRgb does, so ShownFrame's comparison is on colour
  // alone.
  return Widget(program.PreviewCanvas)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int AppTest::ShownFrame(const QImage& canvas) const {
  const TWaterTexture* texture = program.CurrentTexture.get();
  if (texture == nullptr || texture->Image == nullptr) return -1;
  const TImage& image = *texture->Image;
  // Each frame is tiled across the canvas by the modulo; for a 64-pixel-wide frame, canvas column
  // 130 is read from frame column 2. The first frame matching every pixel is returned, and -1 when
  // no texture exists or none matches.
  for (int frame = 0; frame < image.Frames(); ++frame) {
    const TPixmap& pixels = image.Frame(frame);
    bool same = true;
    for (int y = 0; y < canvas.height() && same; ++y) {
      for (int x = 0; x < canvas.width() && same; ++x) {
        const Argb word = pixels.ReadPixel(x % image.Width(), y % image.Height());
        same = canvas.pixel(x, y) == qRgb(int(RedOf(word)), int(GreenOf(word)), int(BlueOf(word)));
      }
    }
    if (same) return frame;
  }
  return -1;
}

// --- what the user does ---

void AppTest::Choose(const QString& menu, const QString& item) {
  // A failed ASSERT returns from this helper before the trigger, so a disabled item is never
  // triggered; the caller must check for a fatal failure itself.
  QAction* action = MenuAction(menu, item);
  ASSERT_NE(action, nullptr) << item.toStdString();
  ASSERT_TRUE(action->isEnabled()) << item.toStdString() << " cannot be chosen";
  action->trigger();
  Settle();
}

void AppTest::Click(QAbstractButton* button) {
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->text().toStdString();
  // A radio or check box reacts only on its indicator and text, not on the
  // rest of its row.
  const bool indicator =
      qobject_cast<QRadioButton*>(button) != nullptr || qobject_cast<QCheckBox*>(button) != nullptr;
  // Radio buttons and check boxes are clicked 8 pixels in from the left at half height, where the
  // indicator lies; other buttons are clicked at their centre.
  const QPoint at = indicator ? QPoint(8, button->height() / 2) : button->rect().center();
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
  Settle();
}

void AppTest::TypeInto(gui::Gadget field, const QString& text) {
  auto* edit = qobject_cast<QLineEdit*>(Widget(field));
  ASSERT_NE(edit, nullptr);
  // The click gives the field the focus as a user would, so any focus-change handling runs first;
  // selectAll makes the typed text replace the old contents.
  QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
  ASSERT_TRUE(edit->hasFocus()) << "a click into a field gives it the focus";
  edit->selectAll();
  QTest::keyClicks(edit, text);
  Settle();
}

// Goes from the water dialog through the blur dialog to the draw dialog with "Weiter", clicking
// the named filter button in the blur dialog first when one is given; every step waits for the
// next window to be active.
void AppTest::OpenDrawDialog(const QString& filter) {
  Choose("&Textur", "&Wasser");
  ASSERT_TRUE(WaitActive(Water().WaterWindow));
  Click(Button(Widget(Water().WaterWindow), "Weiter"));
  ASSERT_TRUE(WaitActive(Blur().BlurWindow));
  if (!filter.isEmpty()) Click(Button(Widget(Blur().BlurWindow), filter));
  Click(Button(Widget(Blur().BlurWindow), "Weiter"));
  ASSERT_TRUE(WaitActive(Draw().DrawWindow));
}

void AppTest::ActivateMainWindow() {
  MainWindow()->activateWindow();
  EXPECT_TRUE(WaitActive(program.MainWindow));
}

::testing::AssertionResult AppTest::WaitActive(gui::Gadget window) {
  // Returns a failure message naming the window that is active instead, or none, for use inside
  // EXPECT_TRUE or ASSERT_TRUE.
  QWidget* widget = Widget(window);
  if (RunUntil([widget] { return widget->isVisible() && widget->isActiveWindow(); })) {
    return ::testing::AssertionSuccess();
  }
  QWidget* active = QApplication::activeWindow();
  return ::testing::AssertionFailure() << widget->windowTitle().toStdString()
                                       << " is not the active window (shown: " << widget->isVisible()
                                       << ", active: "
                                       << (active != nullptr ? active->windowTitle().toStdString() : "none")
                                       << ")";
}

// Must be called before the action that opens the dialog, because the polling timer fires inside
// the dialog's own event loop. A modal already open at this call is ignored. The first other
// visible modal is handed to inspect, which must close it; otherwise the test fails and a QDialog
// is rejected. The returned flag tells whether inspect ran, and the timer deletes itself after 10
// s without a dialog.
std::shared_ptr<bool> AppTest::WhenModalOpens(std::function<void(QWidget* dialog)> inspect) {
  auto inspected = std::make_shared<bool>(false);
  const QPointer<QWidget> openNow = QApplication::activeModalWidget();
  auto* poll = new QTimer(MainWindow());
  poll->setInterval(5);
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  QObject::connect(poll, &QTimer::timeout, poll, [poll, started, inspected, openNow, inspect = std::move(inspect)] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr || !dialog->isVisible() || dialog == openNow.data()) {
      if (started->elapsed() > 10000) poll->deleteLater();  // no dialog came
      return;
    }
    poll->stop();
    poll->deleteLater();
    // inspect may delete the dialog, so the QPointer, which becomes null then, is what gets
    // checked afterwards.
    const QPointer<QWidget> guard = dialog;
    inspect(dialog);
    *inspected = true;
    if (guard && guard->isVisible()) {
      ADD_FAILURE() << "the dialog \"" << guard->windowTitle().toStdString() << "\" stayed open";
      if (auto* modal = qobject_cast<QDialog*>(guard.data())) modal->reject();
    }
  });
  poll->start();
  return inspected;
}

// --- files ---

int AppTest::RunCli(const std::string& args) const {
  // Only the program's path is quoted, so the caller must quote arguments that contain spaces;
  // standard output is discarded, and a run that did not exit normally gives -1.
  const std::string command = std::string("'") + VUNDRAL_CLI_PATH + "' --quiet " + args + " >/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void AppTest::SaveArtifact(const QImage& picture, const std::string& name) const {
  const QString folder = QStringLiteral(VUNDRAL_ARTIFACT_DIR);
  // mkpath also succeeds when the folder already exists.
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_FALSE(picture.isNull()) << name;
  EXPECT_TRUE(picture.save(folder + "/" + QString::fromStdString(name) + ".png")) << name;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

::testing::AssertionResult SameBytes(const std::string& made, const std::string& expected) {
  // Existence is checked first, because two missing files would otherwise both read as empty and
  // compare equal.
  if (!fs::exists(made)) return ::testing::AssertionFailure() << made << " missing";
  if (!fs::exists(expected)) return ::testing::AssertionFailure() << expected << " missing";
  if (FileBytes(made) != FileBytes(expected)) {
    return ::testing::AssertionFailure() << made << " and " << expected << " differ";
  }
  return ::testing::AssertionSuccess();
}

void ExpectSamePicture(const std::string& made, const std::string& expected, int width, int height) {
  auto a = LoadImage(made);
  auto b = LoadImage(expected);
  ASSERT_TRUE(a.Ok()) << EnglishText(a);
  ASSERT_TRUE(b.Ok()) << EnglishText(b);
  const TImage& got = *a.Value();
  const TImage& want = *b.Value();
  // The sizes are asserted before the pixel loop, so every read stays within both pictures; only
  // frame 0 is compared, and every pixel must match exactly.
  ASSERT_EQ(got.Width(), width);
  ASSERT_EQ(got.Height(), height);
  ASSERT_EQ(want.Width(), width);
  ASSERT_EQ(want.Height(), height);
  int differing = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (got.Frame(0).ReadPixel(x, y) != want.Frame(0).ReadPixel(x, y)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0) << made << " and " << expected << " differ";
}

}  // namespace vundral::app
