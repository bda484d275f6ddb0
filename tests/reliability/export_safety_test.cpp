// Exports that cannot destroy what they did not mean to touch: names of one
// set that lead to one file, readers that could wait for ever, two exporters
// of one set at once, frames left over from a larger set, immutable files.
// Each case runs the built vundral-cli as a shell would, against an older
// set; afterwards the old set is there byte for byte or the new one is
// complete and alone, and no temporary file is left.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "app/cli/error_text.h"
#include "core/execution_context.h"
#include "io/export_transaction.h"
#include "io/image_io.h"
#include "io/replacing_file.h"
#include "export/export_run.h"
#include "tests/reliability/cli_child.h"
#include "tests/reliability/scratch_folder.h"
#include "tests/support/pipe_writer.h"

namespace vundral {
namespace {

using vundral::testing::PipeWriter;

namespace fs = std::filesystem;
using reliability::ChildOutcome;
using reliability::ChildSetup;
using reliability::ReadAll;
using reliability::RunChild;
using reliability::ScratchFolder;
using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

// Every name in a folder (not below it) with the bytes it leads to; links
// show as "-> target" so that a link replaced by a file shows.
using FileSet = std::map<std::string, std::string>;

FileSet FilesIn(const fs::path& folder) {
  FileSet files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink()) files[name] = "-> " + fs::read_symlink(entry.path()).string();
    else if (entry.is_regular_file()) files[name] = ReadAll(entry.path().string());
  }
  return files;
}

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

std::vector<std::string> LeftOver(const fs::path& folder) {
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (IsTemporaryFileName(name) || name.ends_with(".lock")) left.push_back(entry.path().string());
  }
  return left;
}

// A tiny set of several files; seed tells one export from another.
std::vector<std::string> SetArgs(const std::string& output, int seed, std::vector<std::string> more = {}) {
  std::vector<std::string> args{"--width", "16", "--height", "16", "--frames", "2", "--waves", "3",
                                "--seed",  std::to_string(seed), "--threads", "1", "-q", "-o", output};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

ChildOutcome Cli(const std::vector<std::string>& args, const fs::path& outputFolder, const ChildSetup& setup = {}) {
  return RunChild(VUNDRAL_CLI_PATH, args, outputFolder, setup);
}

// The child's output goes to a folder of its own, so that it is no file of
// the set's folder.
struct Exporter {
  ScratchFolder Output;
  ChildOutcome Run(const std::vector<std::string>& args, const ChildSetup& setup = {}) {
    return Cli(args, Output.Path(), setup);
  }
};

// Links between names of one set: the export would write one file twice and
// lose the other (a picture holding JSON text, exit 0). Refused before
// anything is written, naming both names.
TEST(SameFile, NamesOfOneSetLeadingToOneFileAreRefusedAndTheOldFilesStay) {
  const struct {
    const char* Name;
    std::vector<std::string> Files;  // the set's options
    std::function<void(const fs::path&)> Link;
    const char* First;
    const char* Second;
  } cases[] = {
      {"settings file a link to the picture", {"--metadata"},
       [](const fs::path& d) {
         fs::remove(d / "a.json");
         fs::create_symlink("a.png", d / "a.json");
       },
       "a.png", "a.json"},
      {"motion vectors a ./ link to the picture", {"--motion-vectors"},
       [](const fs::path& d) {
         fs::remove(d / "a_motion.png");
         fs::create_symlink("./a.png", d / "a_motion.png");
       },
       "a.png", "a_motion.png"},
      {"a link into a subfolder and back", {"--metadata"},
       [](const fs::path& d) {
         fs::create_directories(d / "sub");
         fs::create_symlink("../a.png", d / "sub" / "x.png");
         fs::remove(d / "a.json");
         fs::create_symlink("sub/x.png", d / "a.json");
       },
       "a.png", "a.json"},
      {"a hard link", {"--preview", "webp"},
       [](const fs::path& d) {
         fs::remove(d / "a.webp");
         fs::create_hard_link(d / "a.png", d / "a.webp");
       },
       "a.png", "a.webp"},
      {"a dangling link to a name of the set", {"--metadata"},
       [](const fs::path& d) {
         fs::remove(d / "a.png");
         fs::remove(d / "a.json");
         fs::create_symlink("./a.png", d / "a.json");
       },
       "a.png", "a.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchFolder folder;
    Exporter exporter;
    const std::string out = folder / "a.png";
    ASSERT_EQ(exporter.Run(SetArgs(out, 1, c.Files)).Exit, 0);
    c.Link(folder.Path());
    const FileSet before = FilesIn(folder.Path());
    const ChildOutcome run = exporter.Run(SetArgs(out, 2, c.Files));
    EXPECT_EQ(run.Exit, 1) << run.Err;
    EXPECT_THAT(run.Err, HasSubstr("lead to the same file; nothing was written"));
    EXPECT_THAT(run.Err, HasSubstr(folder / c.First));
    EXPECT_THAT(run.Err, HasSubstr(folder / c.Second));
    EXPECT_EQ(FilesIn(folder.Path()), before);
    EXPECT_THAT(LeftOver(folder.Path()), ::testing::IsEmpty());
  }
}

// The same check where the export is put together in the program itself:
// the transaction names both targets and stages nothing more.
TEST(SameFile, TransactionRefusesASecondNameOfOneFile) {
  ScratchFolder folder;
  fs::create_directories(folder.Path() / "sub");
  const std::uint8_t bytes[] = {1, 2, 3};
  ExportTransaction transaction;
  ASSERT_TRUE(transaction.Add(folder / "a.png", bytes, sizeof bytes));
  for (const std::string& other : {folder / "./a.png", folder / "sub/../a.png"}) {
    const Status again = transaction.Add(other, bytes, sizeof bytes);
    ASSERT_FALSE(again) << other;
    EXPECT_EQ(again.Code(), ErrorCode::kSameDestination);
    EXPECT_THAT(again.Details().Files, ::testing::ElementsAre(folder / "a.png", other));
  }
  transaction.Abandon();
  EXPECT_THAT(LeftOver(folder.Path()), ::testing::IsEmpty());
  EXPECT_FALSE(fs::exists(folder / "a.png"));
}

// A PNG header of a small picture, then bytes without end.
std::string SmallPngHeader() {
  std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x40\0\0\0\x40\x08\x06\0\0\0", 29);
  return header + std::string(4, '\0');  // the chunk's CRC: never checked this far
}

void TerminateAfter(pid_t pid, std::chrono::milliseconds wait) {
  std::this_thread::sleep_for(wait);
  ::kill(pid, SIGTERM);
}

// A named pipe without a writer, one whose writer never stops after a valid
// header, one whose writer sends nothing: as the reference picture and as
// the settings file. Each returns within a second with little memory; the
// silent one on the first SIGTERM, with the signal's exit status.
TEST(NonBlockingReaders, PipesAsPicturesAndSettingsFilesReturnAtOnce) {
  ScratchFolder folder;
  Exporter exporter;
  const ChildOutcome baseline = exporter.Run({"--version"});
  const std::string fifo = folder / "pipe.png";
  const struct {
    const char* Name;
    bool Settings;      // --from the pipe, else --reference
    bool Writer;
    bool Endless;
    bool Terminate;     // SIGTERM after 300 ms
    int Exit;
    const char* Says;
  } cases[] = {
      {"picture without a writer", false, false, false, false, 1, "empty file"},
      {"picture endless after a header", false, true, true, false, 1, "file too large for a picture"},
      {"picture whose writer is silent", false, true, false, true, 128 + SIGTERM, "cancelled; no file was changed"},
      {"settings without a writer", true, false, false, false, 2, "not a settings file"},
      {"settings whose writer is silent", true, true, false, true, 128 + SIGTERM, "cancelled; no file was changed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::optional<PipeWriter> writer;
    if (c.Writer) writer.emplace(fifo, c.Settings ? std::string("{") : SmallPngHeader(),
                                 c.Endless ? PipeWriter::After::kZeros : PipeWriter::After::kSilence);
    ChildSetup setup;
    setup.Limit = std::chrono::seconds(10);
    if (c.Terminate) setup.WhileRunning = [](pid_t pid) { TerminateAfter(pid, std::chrono::milliseconds(300)); };
    const std::vector<std::string> args =
        c.Settings ? std::vector<std::string>{"--from", fifo, "-o", folder / "w.png"}
                   : std::vector<std::string>{"--mode", "reference", "--reference", fifo, "-o", folder / "w.png"};
    const auto start = Clock::now();
    const ChildOutcome run = exporter.Run(args, setup);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_FALSE(run.TimedOut);
    EXPECT_LT(seconds, c.Terminate ? 1.3 : 1.0);
    EXPECT_EQ(run.Exit, c.Exit) << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Says));
    EXPECT_LT(run.PeakKiB, baseline.PeakKiB + 64 * 1024);
    EXPECT_FALSE(fs::exists(folder / "w.png"));
  }
}

// The desktop program reads its pictures with a cancel: a pipe whose writer
// sends nothing is given up as soon as the token is cancelled.
TEST(NonBlockingReaders, PictureReadEndsWhenCancelled) {
  ScratchFolder folder;
  const std::string fifo = folder / "silent.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PipeWriter writer(fifo, SmallPngHeader(), PipeWriter::After::kSilence);
  const CancelToken cancel = CancelToken::Make();
  std::thread canceller([cancel] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel.Cancel();
  });
  const auto start = Clock::now();
  auto loaded = LoadImage(fifo, cancel);
  canceller.join();
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.0);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.AsStatus().Code(), ErrorCode::kCancelled);
}

// Two exporters of one set at once (picture, motion vectors, preview,
// settings file): the second waits for the first, so the folder always holds
// one export's set, never files of both.
TEST(OneExporterPerSet, ConcurrentTinyExportsNeverMix) {
  const std::vector<std::string> more{"--motion-vectors", "--preview", "webp", "--metadata"};
  FileSet expected[2];
  for (int i = 0; i < 2; ++i) {
    ScratchFolder alone;
    Exporter exporter;
    ASSERT_EQ(exporter.Run(SetArgs(alone / "w.png", 10 + i, more)).Exit, 0);
    expected[i] = FilesIn(alone.Path());
  }
  ASSERT_NE(expected[0], expected[1]);
  ScratchFolder folder;
  Exporter exporters[2];
  int mixed = 0, failed = 0;
  for (int pair = 0; pair < 50; ++pair) {
    ChildOutcome runs[2];
    std::thread first([&] { runs[0] = exporters[0].Run(SetArgs(folder / "w.png", 10, more)); });
    runs[1] = exporters[1].Run(SetArgs(folder / "w.png", 11, more));
    first.join();
    for (const ChildOutcome& run : runs) failed += run.Exit != 0;
    const FileSet now = FilesIn(folder.Path());
    mixed += now != expected[0] && now != expected[1];
  }
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(failed, 0) << "a tiny export waits less than the lock's two seconds";
  EXPECT_THAT(LeftOver(folder.Path()), ::testing::IsEmpty());
}

// While one exporter holds the set's lock, a second one is refused after its
// wait, naming the lock; the lock's file goes with the first one's end.
TEST(OneExporterPerSet, SecondExporterWaitsThenIsRefused) {
  ScratchFolder folder;
  auto held = std::make_unique<ExportTransaction>();
  ASSERT_TRUE(held->LockSet(folder / "w"));
  EXPECT_TRUE(fs::exists(folder / ".w.lock"));
  ExportTransaction second;
  const auto start = Clock::now();
  const Status refused = second.LockSet(folder / "./w", 150);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(150));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.Code(), ErrorCode::kExportLocked);
  EXPECT_EQ(EnglishText(refused), "another export is writing the same files (lock " + (folder / "./.w.lock") +
                                      "); nothing was written");
  // Another set in the same folder is not held up.
  ExportTransaction other;
  EXPECT_TRUE(other.LockSet(folder / "v", 0));
  held.reset();
  EXPECT_FALSE(fs::exists(folder / ".w.lock"));
  EXPECT_TRUE(second.LockSet(folder / "w", 0));
}

// Re-exporting the frames layout with another count, with and without
// motion vectors: the folder holds exactly the new set; the old frames it no
// longer has are named among the replaced files.
TEST(FramesLayout, ReExportLeavesExactlyTheNewSet) {
  const struct {
    int From, To;
    bool MotionBefore, MotionAfter;
  } cases[] = {{16, 12, false, false}, {16, 8, false, false}, {8, 16, false, false}, {16, 12, true, true},
               {16, 8, true, true},    {8, 16, true, true},   {16, 8, true, false},  {8, 16, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.From) + " -> " + std::to_string(c.To) + (c.MotionBefore ? " motion" : "") +
                 (c.MotionAfter ? " -> motion" : ""));
    ScratchFolder folder;
    Exporter exporter;
    const auto args = [&](int frames, bool motion) {
      std::vector<std::string> a{"--width", "4", "--height", "4", "--frames", std::to_string(frames), "--waves",
                                 "2", "--layout", "frames", "--metadata", "--threads", "1", "-q",
                                 "-o", folder / "w.png"};
      if (motion) a.push_back("--motion-vectors");
      return a;
    };
    ASSERT_EQ(exporter.Run(args(c.From, c.MotionBefore)).Exit, 0);
    std::ofstream(folder / "v_3.png") << "another stem's frame";
    std::ofstream(folder / "w_notes.png") << "not a frame's name";
    const std::set<std::string> old = NamesIn(folder.Path());
    const ChildOutcome run = exporter.Run(args(c.To, c.MotionAfter));
    ASSERT_EQ(run.Exit, 0) << run.Err;

    std::set<std::string> expected{"v_3.png", "w_notes.png"};
    std::istringstream written(run.Out);
    for (std::string line; std::getline(written, line);) expected.insert(fs::path(line).filename().string());
    EXPECT_EQ(NamesIn(folder.Path()), expected);
    // Every old frame not in the new set is named as replaced.
    for (const std::string& name : old) {
      if (expected.count(name) == 0) {
        EXPECT_THAT(run.Err, HasSubstr("replaced " + (folder / name) + "\n"));
      }
    }
  }
}

bool SetFlags(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int now = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &now) == 0;
  now = (now & ~(FS_IMMUTABLE_FL | FS_APPEND_FL)) | flags;
  done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &now) == 0;
  ::close(fd);
  return done;
}

// An immutable file at any position of the set, an append-only or immutable
// folder: seen before the first rename, so the old set stays whole and no
// temporary file is left (which an append-only folder would not let go).
TEST(UnchangeableFiles, ImmutableTargetAtEachPositionKeepsTheOldSet) {
  if (::geteuid() != 0) GTEST_SKIP() << "setting the immutable flag needs root";
  ScratchFolder folder;
  Exporter exporter;
  const std::vector<std::string> more{"--motion-vectors", "--preview", "webp", "--metadata"};
  const std::string out = folder / "w.png";
  ASSERT_EQ(exporter.Run(SetArgs(out, 1, more)).Exit, 0);
  if (!SetFlags(out, FS_IMMUTABLE_FL)) GTEST_SKIP() << "this file system keeps no immutable flag";
  ASSERT_TRUE(SetFlags(out, 0));
  const FileSet before = FilesIn(folder.Path());
  const std::vector<std::string> order{"w.png", "w_motion.png", "w.webp", "w.json", "."};
  for (const std::string& name : order) {
    for (const int flag : {FS_IMMUTABLE_FL, FS_APPEND_FL}) {
      SCOPED_TRACE(name + (flag == FS_APPEND_FL ? " append-only" : " immutable"));
      const std::string path = name == "." ? folder.Path().string() : folder / name;
      ASSERT_TRUE(SetFlags(path, flag));
      const ChildOutcome run = exporter.Run(SetArgs(out, 2, more));
      ASSERT_TRUE(SetFlags(path, 0));
      EXPECT_EQ(run.Exit, 1) << run.Err;
      EXPECT_THAT(run.Err, HasSubstr("Operation not permitted"));
      if (name != ".") {
        EXPECT_THAT(run.Err, HasSubstr(path));
      }
      EXPECT_EQ(FilesIn(folder.Path()), before);
      EXPECT_THAT(LeftOver(folder.Path()), ::testing::IsEmpty());
    }
  }
}

// A temporary file whose writer is gone (killed between the renames) is
// removed by the next export of the same name at once; one whose writer
// still runs, one of another name and one of another program are not.
TEST(TemporaryFiles, TheNextExportRemovesThoseOfWritersThatAreGone) {
  ScratchFolder folder;
  // A process that has ended: its id and start time name no process now.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  int status = 0;
  ::waitpid(gone, &status, 0);
  const TemporaryFileWriter me = ThisWriter();
  ASSERT_TRUE(me.Known);
  const std::string id = std::to_string(gone) + "-" + std::to_string(me.StartTicks) + ".";
  const std::string mine = std::to_string(me.Pid) + "-" + std::to_string(me.StartTicks) + ".";
  const std::string deadWriter = folder / (".w.png." + id + "0123456789abcdef.tmp");
  const std::string liveWriter = folder / (".w.png." + mine + "0123456789abcdef.tmp");
  const std::string otherName = folder / (".x.png." + id + "0123456789abcdef.tmp");
  const std::string noWriter = folder / ".w.png.0123456789abcdef.tmp";  // young: kept a day
  for (const std::string& path : {deadWriter, liveWriter, otherName, noWriter}) {
    std::ofstream(path) << "partial";
    std::string target;
    TemporaryFileWriter writer;
    ASSERT_TRUE(ParseTemporaryFileName(fs::path(path).filename().string(), &target, &writer)) << path;
  }
  EXPECT_FALSE(WriterRuns(TemporaryFileWriter{true, gone, me.StartTicks}));
  EXPECT_TRUE(WriterRuns(me));

  TPixmap pixmap(4, 4);
  ASSERT_TRUE(SavePixmapAsPng(pixmap, folder / "w.png", 5, ExecutionContext{}));
  EXPECT_FALSE(fs::exists(deadWriter));
  EXPECT_TRUE(fs::exists(liveWriter));
  EXPECT_TRUE(fs::exists(otherName));
  EXPECT_TRUE(fs::exists(noWriter));
}

}  // namespace
}  // namespace vundral
