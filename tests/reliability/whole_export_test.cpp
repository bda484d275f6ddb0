// One export is a set of files (pictures, preview, settings file) that is
// replaced whole or not at all. Each fault below hits an export that would
// replace an older set; afterwards either the old set is there byte for byte
// or the new one is complete, no temporary file is left, the message says
// what happened and the exit status is the documented one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <streambuf>
#include <thread>

#include "app/cli/cli_run.h"
#include "app/cli/error_text.h"
#include "io/atomic_file.h"
#include "io/export_transaction.h"
#include "io/image_io.h"
#include "tests/reliability/allocation_faults.h"
#include "tests/support/sanitizers.h"
#include "tests/reliability/cli_child.h"
#include "tests/reliability/scratch_folder.h"

namespace vundral {
namespace {

namespace fs = std::filesystem;
using reliability::ChildOutcome;
using reliability::ChildSetup;
using reliability::ReadAll;
using reliability::RunChild;
using reliability::ScratchFolder;
using ::testing::HasSubstr;

// Every file of a folder (not below it) with its bytes; temporary files
// included, so that a left one shows.
using FileSet = std::map<std::string, std::string>;

FileSet FilesIn(const fs::path& folder) {
  FileSet files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadAll(entry.path().string());
  }
  return files;
}

std::vector<std::string> TemporaryFiles(const fs::path& folder) {
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (IsTemporaryFileName(entry.path().filename().string())) left.push_back(entry.path().string());
  }
  return left;
}

// A small export of several files; seed tells the old set from the new.
std::vector<std::string> ExportArgs(const std::string& output, int seed, const std::string& layout,
                                    const std::string& preview) {
  return {"--width", "64", "--height", "64", "--frames", "4", "--waves", "40", "--size-min", "4", "--size-max",
          "20", "--mode", "normalmap", "--seed", std::to_string(seed), "--layout", layout, "--preview", preview,
          "--metadata", "--threads", "1", "-o", output};
}

ChildOutcome Cli(const std::vector<std::string>& args, const fs::path& folder, const ChildSetup& setup = {}) {
  return RunChild(VUNDRAL_CLI_PATH, args, folder, setup);
}

// A tmpfs mounted on a fresh folder; needs root (and a system that lets it
// mount). Unmounted again at the end.
class SmallDisk {
 public:
  explicit SmallDisk(const char* size) : path_(scratch_.Path() / "disk") {
    fs::create_directories(path_);
    if (::geteuid() != 0) {
      reason_ = "mounting a small disk needs root";
      return;
    }
    const std::string options = std::string("size=") + size + ",mode=0755";
    if (::mount("vundral-test", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      reason_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  const std::string& Reason() const { return reason_; }
  const fs::path& Path() const { return path_; }
  // Bytes a new file may still take.
  std::uint64_t Free() const {
    struct statvfs info {};
    if (::statvfs(path_.c_str(), &info) != 0) return 0;
    return std::uint64_t(info.f_bavail) * info.f_frsize;
  }
  const fs::path& Scratch() const { return scratch_.Path(); }

 private:
  ScratchFolder scratch_;
  fs::path path_;
  bool mounted_ = false;
  std::string reason_;
};

std::uint64_t Pages(std::uint64_t bytes) { return (bytes + 4095) / 4096; }

struct FullDiskCase {
  const char* Layout;
  const char* Preview;
  // The files in the order the export writes them.
  std::vector<std::string> Order;
};

// The disk is filled so that the export's files up to the k-th fit and the
// k-th is one page short, for every k: the export fails on that file, the
// old set stays as it was, and the message names the file and says why.
TEST(WholeExport, FullDiskAtEachFileKeepsTheOldSet) {
  const FullDiskCase cases[] = {
      {"strip", "webp", {"w.png", "w.webp", "w.json"}},
      {"frames", "gif", {"w_0.png", "w_1.png", "w_2.png", "w_3.png", "w.gif", "w.json"}},
  };
  for (const FullDiskCase& c : cases) {
    SCOPED_TRACE(c.Layout);
    // The new files' sizes, from an export where there is room.
    ScratchFolder reference;
    ASSERT_EQ(Cli(ExportArgs(reference / "w.png", 7, c.Layout, c.Preview), reference.Path()).Exit, 0);
    const FileSet fresh = FilesIn(reference.Path());
    ASSERT_EQ(fresh.size(), c.Order.size());

    for (std::size_t k = 0; k < c.Order.size(); ++k) {
      SCOPED_TRACE(c.Order[k]);
      SmallDisk disk("4m");
      if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
      const std::string output = (disk.Path() / "w.png").string();
      ASSERT_EQ(Cli(ExportArgs(output, 1, c.Layout, c.Preview), disk.Scratch()).Exit, 0);
      const FileSet old = FilesIn(disk.Path());

      std::uint64_t room = (Pages(fresh.at(c.Order[k]).size()) - 1) * 4096;
      for (std::size_t i = 0; i < k; ++i) room += Pages(fresh.at(c.Order[i]).size()) * 4096;
      const std::uint64_t free = disk.Free();
      ASSERT_GT(free, room);
      // The ballast lives on the small disk but outside the compared folder.
      fs::create_directories(disk.Path() / "ballast");
      {
        std::ofstream fill(disk.Path() / "ballast" / "fill", std::ios::binary);
        const std::string block(4096, 'x');
        for (std::uint64_t left = free - room; left >= 4096; left -= 4096) fill << block;
      }
      ASSERT_EQ(disk.Free(), room) << "the disk did not fill as planned";

      const ChildOutcome run = Cli(ExportArgs(output, 7, c.Layout, c.Preview), disk.Scratch());
      EXPECT_EQ(run.Exit, 1) << run.Err;
      EXPECT_THAT(run.Err, HasSubstr((disk.Path() / c.Order[k]).string())) << run.Err;
      EXPECT_THAT(run.Err, HasSubstr(std::strerror(ENOSPC)));
      EXPECT_EQ(run.Out, "");
      fs::remove_all(disk.Path() / "ballast");
      EXPECT_EQ(FilesIn(disk.Path()), old);
      EXPECT_THAT(TemporaryFiles(disk.Path()), ::testing::IsEmpty());
    }
  }
}

// Ctrl-C (SIGINT) or SIGTERM while a big strip is being compressed: the run
// stops within the band, removes its temporary file and ends with 128 + the
// signal's number; the old set is untouched.
TEST(WholeExport, SignalMidWriteCancelsAndKeepsTheOldSet) {
  const struct {
    int Signal;
    int Exit;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.Signal));
    ScratchFolder folder;
    const std::string output = folder / "w.png";
    ASSERT_EQ(Cli(ExportArgs(output, 1, "strip", "webp"), folder.Path()).Exit, 0);
    const FileSet old = FilesIn(folder.Path());

    // A strip of 64 MiB of pixels takes the writer about a second; the
    // signal goes as soon as its temporary file appears.
    const std::vector<std::string> big = {"--width", "1024", "--height", "1024", "--frames", "16", "--waves",
                                          "100", "--mode", "normalmap", "--preview", "webp", "--metadata",
                                          "-o", output};
    bool sent = false;
    ChildSetup setup;
    setup.WhileRunning = [&](pid_t pid) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (std::chrono::steady_clock::now() < deadline) {
        if (!TemporaryFiles(folder.Path()).empty()) {
          sent = ::kill(pid, c.Signal) == 0;
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
    const ChildOutcome run = Cli(big, folder.Path(), setup);
    ASSERT_TRUE(sent) << "no temporary file appeared: " << run.Err;
    EXPECT_EQ(run.Exit, c.Exit) << run.Err;
    EXPECT_THAT(run.Err, HasSubstr("cancelled; no file was changed"));
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(FilesIn(folder.Path()), old);
    EXPECT_THAT(TemporaryFiles(folder.Path()), ::testing::IsEmpty());
  }
}

// Targets the export must not or need not replace as a plain file would.
TEST(WholeExport, TargetsThatAreNotPlainFiles) {
  // A folder where the preview should go, a FIFO where the picture should
  // go: refused before anything is written, the rest of the old set kept.
  for (const char* blocked : {"w.webp", "w.png"}) {
    SCOPED_TRACE(blocked);
    ScratchFolder folder;
    const std::string output = folder / "w.png";
    ASSERT_EQ(Cli(ExportArgs(output, 1, "strip", "webp"), folder.Path()).Exit, 0);
    fs::remove(folder / blocked);
    const bool fifo = std::string(blocked) == "w.png";
    if (fifo) ASSERT_EQ(::mkfifo((folder / blocked).c_str(), 0644), 0);
    else fs::create_directories(fs::path(folder / blocked) / "inside");
    const FileSet old = FilesIn(folder.Path());

    const ChildOutcome run = Cli(ExportArgs(output, 7, "strip", "webp"), folder.Path());
    EXPECT_EQ(run.Exit, 1) << run.Err;
    EXPECT_THAT(run.Err, HasSubstr("cannot write " + (folder / blocked) + ": " +
                                   (fifo ? std::string("a FIFO, not a regular file") : std::strerror(EISDIR))));
    EXPECT_EQ(FilesIn(folder.Path()), old);
    EXPECT_EQ(fifo ? fs::is_fifo(folder / blocked) : fs::is_directory(folder / blocked), true);
    EXPECT_THAT(TemporaryFiles(folder.Path()), ::testing::IsEmpty());
  }

  // A private file stays private; a link stays a link, the file it leads to
  // is replaced. Both are reported as replaced.
  ScratchFolder folder;
  const std::string output = folder / "w.png";
  fs::create_directories(folder / "real");
  ASSERT_EQ(Cli(ExportArgs(folder / "real/w.png", 1, "strip", "webp"), folder.Path()).Exit, 0);
  ASSERT_EQ(Cli(ExportArgs(output, 1, "strip", "webp"), folder.Path()).Exit, 0);
  fs::remove(folder / "w.webp");
  fs::create_symlink("real/w.webp", folder / "w.webp");
  ASSERT_EQ(::chmod((folder / "w.png").c_str(), 0600), 0);
  ASSERT_EQ(::chmod((folder / "real/w.webp").c_str(), 0640), 0);

  ScratchFolder fresh;
  ASSERT_EQ(Cli(ExportArgs(fresh / "w.png", 7, "strip", "webp"), fresh.Path()).Exit, 0);
  const ChildOutcome run = Cli(ExportArgs(output, 7, "strip", "webp"), folder.Path());
  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(run.Out, output + "\n" + (folder / "w.webp") + "\n" + (folder / "w.json") + "\n");
  EXPECT_EQ(run.Err, "vundral-cli: replaced " + output + "\nvundral-cli: replaced " + (folder / "w.webp") +
                         "\nvundral-cli: replaced " + (folder / "w.json") + "\n");
  struct stat info {};
  ASSERT_EQ(::stat(output.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_TRUE(fs::is_symlink(folder / "w.webp"));
  EXPECT_EQ(fs::read_symlink(folder / "w.webp"), "real/w.webp");
  ASSERT_EQ(::stat((folder / "real/w.webp").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadAll(folder / "real/w.webp"), ReadAll(fresh / "w.webp"));
  EXPECT_EQ(ReadAll(output), ReadAll(fresh / "w.png"));
  EXPECT_THAT(TemporaryFiles(folder.Path()), ::testing::IsEmpty());
}

// A memory limit of the process (ulimit -v) is part of the up-front check:
// the texture is refused before anything is allocated, with the limit's
// headroom as the memory available, though the machine has far more.
TEST(WholeExport, ProcessMemoryLimitIsCheckedUpFront) {
  if (test_support::kUnderAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no process limit fits it";
  }
  ScratchFolder folder;
  ChildSetup setup;
  setup.AddressSpace = rlim_t(600) << 20;
  const ChildOutcome run = Cli({"--width", "1024", "--height", "1024", "--frames", "64", "-o", folder / "w.png"},
                               folder.Path(), setup);
  EXPECT_EQ(run.Exit, 1) << run.Err;
  EXPECT_THAT(run.Err, HasSubstr("not enough memory for a texture of 1024 x 1024 texels and 64 frames: needs "));
  // "needs 2.5 GiB, 567.3 MiB available": the headroom below the limit.
  const std::size_t available = run.Err.find(", ");
  ASSERT_NE(available, std::string::npos) << run.Err;
  EXPECT_LT(std::stod(run.Err.substr(available + 2)), 600.0) << run.Err;
  EXPECT_THAT(run.Err, HasSubstr(" MiB available\n"));
  EXPECT_THAT(FilesIn(folder.Path()), ::testing::IsEmpty());
}

// Output into a fixed buffer, so that the test's own streams are not the
// allocation that fails.
class FixedOutput : public std::streambuf {
 public:
  FixedOutput() { setp(buffer_, buffer_ + sizeof buffer_); }
  std::string Text() const { return std::string(pbase(), pptr()); }

 private:
  char buffer_[4096];
};

// Every allocation of an export with a GIF preview made to fail in turn,
// the GIF's palette and frames included: old set or new set, never a mix.
// (Without the settings file: the JSON library does not survive a failed
// allocation while it builds the document.)
TEST(WholeExport, OutOfMemoryAnywhereKeepsTheOldSetOrWritesTheNewOne) {
  const auto args = [](const std::string& output, int seed) {
    return std::vector<std::string>{"--width", "12", "--height", "10", "--frames", "3", "--waves", "5",
                                    "--size-min", "2", "--size-max", "9", "--seed", std::to_string(seed),
                                    "--preview", "gif", "--threads", "1", "-o", output};
  };
  // The streams are made before any allocation is made to fail.
  const auto run = [](const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
    return cli::RunCommandLine(a, out, err, nullptr);
  };
  // On a tmpfs where there is one: the sweep makes thousands of exports,
  // and flushing each to a real disk would take minutes.
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  ScratchFolder newSet(base);
  FixedOutput ignored;
  std::ostream ignoredStream(&ignored);
  const std::vector<std::string> newArgs = args(newSet / "w.png", 7);
  ASSERT_EQ(run(newArgs, ignoredStream, ignoredStream), 0);
  fault::ResetCounters();
  ASSERT_EQ(run(newArgs, ignoredStream, ignoredStream), 0);
  const std::int64_t allocations = fault::Allocations();
  const FileSet fresh = FilesIn(newSet.Path());

  int gifFailures = 0;
  for (std::int64_t k = 0; k < allocations; ++k) {
    ScratchFolder folder(base);
    ASSERT_EQ(run(args(folder / "w.png", 1), ignoredStream, ignoredStream), 0);
    const FileSet old = FilesIn(folder.Path());
    const std::vector<std::string> again = args(folder / "w.png", 7);
    FixedOutput err;
    std::ostream errStream(&err);
    int exit = -1;
    {
      fault::Armed armed;
      fault::ResetCounters();
      fault::FailAllocationNumber(k);
      EXPECT_NO_THROW(exit = run(again, ignoredStream, errStream)) << k;
    }
    EXPECT_THAT(TemporaryFiles(folder.Path()), ::testing::IsEmpty()) << k;
    if (exit == 0) {
      EXPECT_EQ(FilesIn(folder.Path()), fresh) << k;
      continue;
    }
    EXPECT_EQ(exit, 1) << k << ": " << err.Text();
    EXPECT_THAT(err.Text(), HasSubstr("memory")) << k;
    EXPECT_EQ(FilesIn(folder.Path()), old) << k << ": " << err.Text();
    if (err.Text().find("w.gif") != std::string::npos) ++gifFailures;
  }
  EXPECT_GT(gifFailures, 0) << "no allocation of the GIF writer failed";
}

// A rename that fails halfway (a folder appeared where the last file goes,
// after the export checked it) is reported with exactly the files that are
// new and those that are still the old ones.
TEST(WholeExport, RenameFailingHalfwayNamesNewAndOldFiles) {
  ScratchFolder folder;
  const std::string a = folder / "a.png", b = folder / "b.webp", c = folder / "c.json";
  ASSERT_TRUE(WriteFileAtomically(b, reinterpret_cast<const std::uint8_t*>("old b"), 5));
  ExportTransaction transaction;
  for (const std::string& path : {a, b, c}) {
    ASSERT_TRUE(transaction.Add(path, reinterpret_cast<const std::uint8_t*>("new"), 3));
  }
  fs::create_directories(fs::path(c) / "in the way");
  const Status committed = transaction.Commit();
  ASSERT_FALSE(committed);
  EXPECT_EQ(EnglishText(committed), "the export is incomplete: cannot write " + c + ": " + std::strerror(EISDIR) +
                                        "; replaced: " + a + ", " + b + "; left as they were: " + c);
  EXPECT_EQ(ReadAll(a), "new");
  EXPECT_EQ(ReadAll(b), "new");
  EXPECT_TRUE(fs::is_directory(c));
  EXPECT_THAT(TemporaryFiles(folder.Path()), ::testing::IsEmpty());
}

// Temporary files of our naming left by a killed run are removed by the
// next export into their folder once a day old; fresh ones (another run
// may be writing them) and other files stay.
TEST(WholeExport, StaleTemporaryFilesAreRemovedByTheNextExport) {
  ScratchFolder folder;
  const std::string stale = folder / ".w.png.0123456789abcdef.tmp";
  const std::string fresh = folder / ".w.png.fedcba9876543210.tmp";
  const std::string other = folder / ".w.png.tmp";
  for (const std::string& path : {stale, fresh, other}) std::ofstream(path) << "partial";
  const timeval twoDaysAgo[2] = {{::time(nullptr) - 2 * 86400, 0}, {::time(nullptr) - 2 * 86400, 0}};
  ASSERT_EQ(::utimes(stale.c_str(), twoDaysAgo), 0);
  ASSERT_EQ(::utimes(other.c_str(), twoDaysAgo), 0);

  TPixmap pixmap(4, 4);
  ASSERT_TRUE(SavePixmapAsPng(pixmap, folder / "w.png", 5, ExecutionContext{}));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_TRUE(fs::exists(other));
}

// Endless and huge pictures are refused from their first bytes or their
// size, with little memory: /dev/zero, a sparse file of several GiB, a pipe
// whose writer never stops.
TEST(ReferencePicture, EndlessAndHugeInputIsRefusedWithLittleMemory) {
  ScratchFolder folder;
  const std::string sparse = folder / "sparse.png";
  {
    std::ofstream file(sparse);
  }
  fs::resize_file(sparse, std::uintmax_t(5) << 30);
  const std::string fifo = folder / "endless.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The writer never blocks, so that it stops whenever the test is done: it
  // waits for a reader, then writes until the reader goes away.
  std::atomic<bool> stop{false};
  const auto previousPipeAction = std::signal(SIGPIPE, SIG_IGN);
  std::thread writer([&] {
    int fd = -1;
    while (!stop && (fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (fd < 0) return;
    const std::string chunk(65536, 'x');
    while (!stop) {
      if (::write(fd, chunk.data(), chunk.size()) < 0) {
        if (errno != EAGAIN) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    ::close(fd);
  });

  const ChildOutcome baseline = Cli({"--version"}, folder.Path());
  const struct {
    std::string Path;
    const char* Reason;
  } cases[] = {{"/dev/zero", "not a BMP, PNG or JPEG picture"},
               {sparse, "file too large for a picture"},
               {fifo, "not a BMP, PNG or JPEG picture"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    const ChildOutcome run =
        Cli({"--mode", "reference", "--reference", c.Path, "-o", folder / "w.png"}, folder.Path());
    EXPECT_FALSE(run.TimedOut);
    EXPECT_EQ(run.Exit, 1) << run.Err;
    EXPECT_THAT(run.Err, HasSubstr("cannot read the reference picture " + c.Path));
    EXPECT_THAT(run.Err, HasSubstr(c.Reason));
    EXPECT_LT(run.PeakKiB, baseline.PeakKiB + 64 * 1024);
  }
  stop = true;
  writer.join();
  std::signal(SIGPIPE, previousPipeAction);
  EXPECT_FALSE(fs::exists(folder / "w.png"));
}

}  // namespace
}  // namespace vundral
