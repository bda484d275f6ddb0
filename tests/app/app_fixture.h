// The whole desktop program on real Qt widgets, one fresh program per test:
// the Qt toolkit, the program-wide variables and TMain, as the vundral main
// builds them. The tests act on the widgets as a user does (menu actions,
// mouse clicks, keys) and run TMain's loop one event at a time. The modal
// requesters are scripted, so that nothing can wait for a person.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QString>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/language.h"
#include "platform/gui.h"
#include "platform/qt/qt_toolkit.h"
#include "ui/menu.h"
#include "ui/program.h"
#include "ui/settings_blur.h"
#include "ui/settings_draw.h"
#include "ui/settings_water.h"
#include "ui/shell.h"

namespace vundral::app {

// The enabled state of the menus and items, as the menu bar shows them.
struct MenuStates {
  bool File = false, Texture = false;
  bool SaveFrames = false, SaveStrip = false, Exit = false;
  bool Water = false, Blur = false, Draw = false;
  bool operator==(const MenuStates&) const = default;
};
void PrintTo(const MenuStates& m, std::ostream* os);

// The Qt toolkit with a gate in front of every background job. A test that
// watches the program while a job runs holds the gate, so that a fast machine
// cannot finish the job before the test has looked.
class GatedQtToolkit : public gui::QtToolkit {
 public:
  // The toolkit writing its own words in the program's language.
  GatedQtToolkit(int& argc, char** argv, const gui::Translation& words) : QtToolkit(argc, argv) { SetWords(words); }
  // Jobs started from now on wait before their work until ReleaseJobs.
  void HoldJobs();
  void ReleaseJobs();
  gui::Gadget StartJob(std::function<void(const gui::JobNews& news)> work) override;
  // What the program itself last showed or hid, to tell it from a window a
  // test shows by hand (nobody tells the program of that).
  void Show(gui::Gadget gadget) override;
  void Hide(gui::Gadget gadget) override;
  bool ShownByProgram(gui::Gadget gadget) const;

 private:
  std::map<gui::Gadget, bool> shownByProgram_;
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = true;
  };
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

class AppTest : public ::testing::Test {
 protected:
  // The program in the language given, set up before its first widget as
  // the vundral main does: the toolkit and the Program take the same
  // translation.
  explicit AppTest(gui::Language language = gui::Language::kGerman);
  ~AppTest() override;

  // --- the main loop ---
  // Runs TMain's loop until done() holds, the program asks to end, or
  // limitMs passes; RunOnce is called only while an event is queued, so
  // nothing here can block. True when done() held.
  bool RunUntil(const std::function<bool()>& done, int limitMs = 10000);
  // Runs the loop for about this long (or until the program asks to end).
  void RunFor(int ms);
  // Runs the loop until no event is waiting.
  void Settle();
  // After each event: every menu and item is enabled as StateOf(program)
  // computed fresh allows (RunUntil checks it).
  void ExpectEnablementTold();

  // --- what the user sees ---
  QMainWindow* MainWindow() const;
  QWidget* Widget(gui::Gadget gadget) const { return gui.WidgetOf(gadget); }
  // The QAction of a menu of the menu bar (item empty) or of one of its
  // items, found by the texts the user reads; nullptr when there is none.
  QAction* MenuAction(const QString& menu, const QString& item = {}) const;
  MenuStates Menus() const;
  // The button of the window with this text; fails the test when missing.
  QAbstractButton* Button(QWidget* window, const QString& text) const;
  // What the preview canvas shows now.
  QImage Canvas() const;
  // The frame of the current texture's animation image that the canvas
  // shows tiled from its top-left corner, every pixel; -1 when none is.
  int ShownFrame(const QImage& canvas) const;

  // --- what the user does ---
  // Chooses a menu item and runs the loop until it is handled.
  void Choose(const QString& menu, const QString& item);
  // Clicks with the mouse (a radio on its indicator) and runs the loop until
  // the click is handled.
  void Click(QAbstractButton* button);
  // Clicks into the field, replaces its text by typing, runs the loop.
  void TypeInto(gui::Gadget field, const QString& text);
  // Gives the main window the keyboard focus, as the window manager does
  // when a dialog goes (offscreen and on a bare X server nobody does).
  void ActivateMainWindow();
  // Runs the loop until the window is shown and has the keyboard focus.
  ::testing::AssertionResult WaitActive(gui::Gadget window);
  // The way to the draw dialog: Textur > Wasser, Weiter with the water
  // defaults, the filter's radio when one is named, Weiter. Call it inside
  // ASSERT_NO_FATAL_FAILURE.
  void OpenDrawDialog(const QString& filter = {});
  // Calls inspect with the next modal dialog that opens (other than the one
  // open now), from inside the dialog's own loop; inspect reads it and closes
  // it. A dialog still open afterwards is rejected, so that nothing waits for
  // a person. The flag turns true once inspect has run.
  std::shared_ptr<bool> WhenModalOpens(std::function<void(QWidget* dialog)> inspect);

  // --- files ---
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Runs the built vundral-cli with these arguments; its exit status.
  int RunCli(const std::string& args) const;
  // Keeps the picture as build/artifacts/<name>.png.
  void SaveArtifact(const QImage& picture, const std::string& name) const;

  ui::TSettingsWater& Water() { return *program.WaterDialog; }
  ui::TSettingsBlur& Blur() { return *program.BlurDialog; }
  ui::TSettingsDraw& Draw() { return *program.DrawDialog; }

  // The exit code once the loop met the program's exit request.
  std::optional<int> exitCode;
  // Paint events the loop has handled.
  int paints = 0;
  // What the scripted file requester was asked, and what it answers.
  std::vector<gui::FileRequest> fileRequests;
  std::string fileAnswer;

 private:
  std::filesystem::path dir_;
  InterfaceLanguage language_;
  int argc_ = 1;
  char name_[8] = "vundral";
  char* argv_[2] = {name_, nullptr};

 protected:
  GatedQtToolkit gui{argc_, argv_, language_.Words()};
  ui::Program program{gui, language_.Words()};
  ui::TMain shell{program};
};

// The file's bytes; empty when it cannot be read.
std::string FileBytes(const std::string& path);
// Both files exist and hold the same bytes.
::testing::AssertionResult SameBytes(const std::string& made, const std::string& expected);

// Both files decode to images of this size with the same pixels.
void ExpectSamePicture(const std::string& made, const std::string& expected, int width, int height);

}  // namespace vundral::app
