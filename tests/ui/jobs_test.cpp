// The program's jobs and their conflict rules, on the scripted toolkit: a
// recompute replaces the running recompute, a recompute's news and end wait
// while a save or export runs, "Abbrechen" cancels the files job alone, and
// an owner that goes away waits for its jobs and hears from none of them.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/ui/ui_fixture.h"
#include "ui/jobs.h"

namespace vundral::ui {
namespace {

// Keeps a job's work waiting until the test opens it.
class Gate {
 public:
  void Open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

class JobsTest : public UiTest {
 protected:
  JobManager& Jobs() { return *program.Job; }

  // A job of the kind whose work waits at the gate, tells its news when
  // news is set, and logs what reaches the GUI thread under its name.
  JobManager::Request Job(JobKind kind, const std::string& name, Gate* gate, bool news, const void* owner = nullptr) {
    JobManager::Request request;
    request.Owner = owner;
    request.Kind = kind;
    request.Message = kind == JobKind::kRecompute ? "" : name;
    request.Work = [gate, news](const ExecutionContext&, const gui::JobNews& tell) {
      if (gate != nullptr) gate->Wait();
      if (news) tell();
    };
    request.OnNews = [this, name] { log.push_back(name + " news"); };
    request.OnDone = [this, name](bool cancelled) { log.push_back(name + (cancelled ? " cancelled" : " done")); };
    return request;
  }
  // Runs the loop until a job's end has been handed out (the first to
  // finish), and what it queued.
  void EndAJob() {
    const std::size_t jobs = tk.RunningJobs();
    while (tk.RunningJobs() == jobs) shell.RunOnce();
    RunAllButTheJobs();
  }

  std::vector<std::string> log;
};

TEST_F(JobsTest, ANewRecomputeCancelsTheRunningOneWhoseNewsAndEndAreDropped) {
  Gate first;
  JobManager::Request older = Job(JobKind::kRecompute, "older", &first, true);
  const CancelToken olderToken = CancelToken::Make();
  older.Cancel = olderToken;
  Jobs().Start(std::move(older));
  EXPECT_EQ(Jobs().RunningRecomputes(), 1);

  Jobs().Start(Job(JobKind::kRecompute, "newer", nullptr, true));
  EXPECT_TRUE(olderToken.Cancelled());
  EXPECT_EQ(Jobs().RunningRecomputes(), 1) << "the older one no longer counts";
  EXPECT_FALSE(program.JobRunning()) << "a recompute holds no command";
  first.Open();  // the older one tells its news after it was replaced
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"newer news", "newer done"}));
  EXPECT_EQ(Jobs().RunningRecomputes(), 0);
}

TEST_F(JobsTest, ARecomputesNewsAndEndWaitUntilTheExportHasEnded) {
  Gate recompute;
  Gate files;
  Jobs().Start(Job(JobKind::kRecompute, "recompute", &recompute, true));
  Jobs().Start(Job(JobKind::kFiles, "export", &files, false));
  ASSERT_TRUE(program.JobRunning());
  Jobs().AfterExclusive(nullptr, [this] { log.push_back("after the export"); });

  // The recompute runs beside the export and ends while it still runs.
  recompute.Open();
  ASSERT_TRUE(tk.AwaitWorker());
  EndAJob();
  EXPECT_EQ(tk.RunningJobs(), 1u);
  EXPECT_TRUE(program.JobRunning());
  EXPECT_TRUE(log.empty()) << "held back while the export reads the texture";

  // A newer recompute beside the export replaces the one held back, and is
  // held back in its turn.
  Jobs().Start(Job(JobKind::kRecompute, "newer", nullptr, false));
  EndAJob();
  EXPECT_TRUE(log.empty());
  files.Open();
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"export done", "newer done", "after the export"}));
  log.clear();
  Jobs().AfterExclusive(nullptr, [this] { log.push_back("at once"); });
  EXPECT_EQ(log, (std::vector<std::string>{"at once"})) << "no export runs";
}

TEST_F(JobsTest, AHeldRecomputeEndIsHandedOverInOrderWithItsNews) {
  Gate files;
  Jobs().Start(Job(JobKind::kRecompute, "recompute", nullptr, true));
  Jobs().Start(Job(JobKind::kStep, "step", &files, false));
  ASSERT_TRUE(tk.AwaitWorker());
  EndAJob();
  EXPECT_TRUE(Jobs().HoldsDialog());
  EXPECT_TRUE(log.empty()) << "a dialog's step holds it back too";
  files.Open();
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"step done", "recompute news", "recompute done"}));
}

TEST_F(JobsTest, AbbrechenCancelsTheFilesJobAndLeavesTheRecomputeBesideItRunning) {
  Gate recompute;
  const CancelToken recomputeToken = CancelToken::Make();
  JobManager::Request live = Job(JobKind::kRecompute, "recompute", &recompute, false);
  live.Cancel = recomputeToken;
  Jobs().Start(std::move(live));
  JobManager::Request files = Job(JobKind::kFiles, "export", nullptr, false);
  std::atomic<bool> sawCancel{false};
  files.Work = [&sawCancel](const ExecutionContext& context, const gui::JobNews&) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!context.Cancel.Cancelled() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sawCancel = context.Cancel.Cancelled();
  };
  Jobs().Start(std::move(files));
  EXPECT_TRUE(tk.IsReachable(Jobs().CancelButton));
  tk.Click(Jobs().CancelButton);
  RunAllButTheJobs();
  EXPECT_FALSE(tk.State(Jobs().CancelButton).Enabled) << "cancelled once";
  EXPECT_FALSE(recomputeToken.Cancelled());
  recompute.Open();
  Pump();
  EXPECT_TRUE(sawCancel);
  EXPECT_EQ(log, (std::vector<std::string>{"export cancelled", "recompute done"}));
  EXPECT_FALSE(program.JobRunning());
  EXPECT_FALSE(tk.IsReachable(Jobs().CancelButton));
}

TEST_F(JobsTest, AnOwnerGoingAwayWaitsForItsJobsAndHearsFromNoneOfThem) {
  const int owner = 0;
  const int other = 0;
  std::atomic<bool> ended{false};
  JobManager::Request mine = Job(JobKind::kRecompute, "mine", nullptr, false, &owner);
  mine.Work = [&ended](const ExecutionContext& context, const gui::JobNews& news) {
    news();  // queued before the owner goes: dropped all the same
    while (!context.Cancel.Cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ended = true;
  };
  Jobs().Start(std::move(mine));
  Gate files;
  Jobs().Start(Job(JobKind::kFiles, "export", &files, false, &other));
  Jobs().AfterExclusive(&owner, [this] { log.push_back("mine after the export"); });
  ASSERT_TRUE(tk.AwaitWorker());

  Jobs().Abandon(&owner);
  EXPECT_TRUE(ended) << "its work has returned";
  EXPECT_EQ(Jobs().RunningRecomputes(), 0);
  EXPECT_TRUE(program.JobRunning()) << "another owner's job runs on";
  files.Open();
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"export done"}));
}

}  // namespace
}  // namespace vundral::ui
