// A settings file naming a pipe as its reference picture, on real widgets:
// the picture is read on the background job, the window keeps answering and
// the status bar's "Abbrechen" ends the wait, changing nothing.
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app_fixture.h"
#include "export/settings_file.h"
#include "ui/jobs.h"

namespace vundral::app {
namespace {

class PipeLoadTest : public AppTest {};

QString StatusText(QMainWindow* window) {
  QString text;
  for (QLabel* label : window->statusBar()->findChildren<QLabel*>()) text += label->text() + " ";
  return text + window->statusBar()->currentMessage();
}

TEST_F(PipeLoadTest, APipeAsReferencePictureKeepsTheWindowAnsweringAndIsCancelled) {
  const std::string fifo = Path("silent.png");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A writer that comes and then sends nothing until the test is done.
  std::atomic<bool> stop{false};
  struct Joined {
    std::atomic<bool>& stop;
    std::thread thread;
    ~Joined() {
      stop = true;
      thread.join();
    }
  } writer{stop, std::thread([&] {
    int fd = -1;
    while (!stop && (fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (fd >= 0) ::close(fd);
  })};
  TextureSettings file;
  file.Pipeline.Draw.Mode = DrawMode::kReference;
  file.ReferencePath = fifo;
  ASSERT_TRUE(settings::WriteSettingsFile(Path("a.json"), file));

  fileAnswer = Path("a.json");
  // Chosen without waiting for the loop to settle: the job keeps it busy.
  MenuAction("&Datei", "Einstellungen &laden...")->trigger();
  ASSERT_TRUE(RunUntil([&] { return program.JobRunning(); }, 3000));
  EXPECT_TRUE(StatusText(MainWindow()).startsWith("Lese „")) << StatusText(MainWindow()).toStdString();
  // The window answers: the loop runs, the Datei menu is there to choose from.
  RunFor(100);
  EXPECT_TRUE(MenuAction("&Datei")->isEnabled());
  SaveArtifact(MainWindow()->grab().toImage(), "reading_a_pipe");

  QAbstractButton* cancel = nullptr;
  for (QAbstractButton* b : MainWindow()->statusBar()->findChildren<QAbstractButton*>()) {
    if (b->text() == "Abbrechen" && b->isVisible()) cancel = b;
  }
  ASSERT_NE(cancel, nullptr);
  Click(cancel);
  EXPECT_TRUE(RunUntil([&] { return !program.JobRunning(); }, 2000));
  EXPECT_TRUE(RunUntil([&] { return StatusText(MainWindow()).contains("Abgebrochen"); }, 2000))
      << StatusText(MainWindow()).toStdString();
  EXPECT_EQ(program.ReferenceImage, nullptr);
}

}  // namespace
}  // namespace vundral::app
