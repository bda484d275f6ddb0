// Saving when the disk lets the program down: the target folder disappears
// while frames are written, or the disk is full. The result is an error that
// names the files, an existing file keeps its content, and no temporary file
// is left anywhere.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/cli/error_text.h"
#include "engine/parallel.h"
#include "engine/random_source.h"
#include "engine/water_texture.h"
#include "io/image_io.h"
#include "tests/reliability/scratch_folder.h"

namespace vundral {
namespace {

namespace fs = std::filesystem;
using reliability::ScratchFolder;
using ::testing::HasSubstr;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A texture whose animation image is noise, which PNG cannot compress: the
// files are as big as the pixels.
std::unique_ptr<TWaterTexture> NoiseTexture(int width, int height, int frames) {
  RandomSource random;
  auto t =
      std::move(TWaterTexture::Create({width, height, frames, 1, 1, 1, 0.0, 0.0, 0, 0}, random, ExecutionContext{}))
          .Value();
  auto image = std::make_unique<TImage>(width, height, frames);
  std::uint32_t state = 12345;
  for (int i = 0; i < frames; ++i) {
    TPixmap& frame = image->LockFrame(i);
    for (std::size_t b = 0; b < frame.ByteSize(); ++b) {
      state = state * 1664525u + 1013904223u;
      frame.Data()[b] = std::uint8_t(state >> 24);
    }
  }
  t->Image = std::move(image);
  return t;
}

class VanishingFolder : public ::testing::TestWithParam<int> {};

// The folder is removed from inside the export's own progress report, which
// the writing thread makes between two frames: no timing decides where.
// With more threads the other threads go on writing meanwhile.
TEST_P(VanishingFolder, SaveFramesReportsTheFilesAndLeavesNothingBehind) {
  const int threads = GetParam();
  ExecutionContext context;
  context.Threads = threads;
  ScratchFolder scratch;
  const fs::path folder = scratch.Path() / "Ausgabe";
  fs::create_directories(folder);
  // Frames big enough that the calling thread, which reports, always gets
  // some of them before the others have written everything.
  auto t = NoiseTexture(192, 192, 32);

  bool removed = false;
  context.OnProgress = [&](double fraction) {
    if (fraction == 0.0) {
      // The next report comes after the first frame, whenever that is done.
      std::this_thread::sleep_for(std::chrono::milliseconds(120));
    } else if (!removed && fraction < 1.0) {
      // Other threads may create temporary files while the folder is emptied.
      std::error_code error;
      while (fs::exists(folder)) fs::remove_all(folder, error);
      removed = true;
    }
  };
  Status saved;
  ASSERT_NO_THROW(saved = t->SaveFrames((folder / "welle").string(), context));

  ASSERT_TRUE(removed) << "the folder was never removed";
  ASSERT_FALSE(saved);
  EXPECT_THAT(EnglishText(saved), HasSubstr("frames could not be written"));
  EXPECT_THAT(EnglishText(saved), HasSubstr((folder / "welle").string()));
  EXPECT_THAT(EnglishText(saved), HasSubstr(std::strerror(ENOENT)));
  if (threads == 1) {
    EXPECT_THAT(EnglishText(saved), ::testing::StartsWith("31 of 32 frames"));
  }
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(scratch.Files().empty()) << ::testing::PrintToString(scratch.Files());
}

INSTANTIATE_TEST_SUITE_P(Threads, VanishingFolder, ::testing::Values(1, 4),
                         [](const auto& info) { return std::to_string(info.param) + "_threads"; });

// A tmpfs of 256 KiB mounted on a fresh folder; needs root (and a system
// that lets it mount). Unmounted again at the end.
class SmallDisk {
 public:
  SmallDisk() : path_(scratch_.Path() / "disk") {
    fs::create_directories(path_);
    if (::geteuid() != 0) {
      reason_ = "mounting a small disk needs root";
      return;
    }
    if (::mount("vundral-test", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") != 0) {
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
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  ScratchFolder scratch_;
  fs::path path_;
  bool mounted_ = false;
  std::string reason_;
};

TEST(FullDisk, SavesFailCleanlyAndKeepTheOldFile) {
  SmallDisk disk;
  if (!disk.Mounted()) {
    GTEST_SKIP() << disk.Reason();
  }
  // The earlier export, small enough to fit.
  TPixmap small(8, 8);
  ASSERT_TRUE(SavePixmapAsPng(small, disk / "welle.png", 5, ExecutionContext{}));
  const std::string old = Slurp(disk / "welle.png");

  auto t = NoiseTexture(256, 256, 4);  // a 1 MiB strip, 256 KiB per frame
  const Status strip = t->SaveStrip(disk / "welle", ExecutionContext{});
  ASSERT_FALSE(strip);
  EXPECT_THAT(EnglishText(strip), HasSubstr(disk / "welle.png"));
  EXPECT_THAT(EnglishText(strip), HasSubstr(std::strerror(ENOSPC)));
  EXPECT_EQ(Slurp(disk / "welle.png"), old);
  EXPECT_EQ(disk.Files(), std::vector<std::string>{"welle.png"});

  const Status frames = t->SaveFrames(disk / "welle_", ExecutionContext{});
  ASSERT_FALSE(frames);
  EXPECT_THAT(EnglishText(frames), ::testing::StartsWith("4 of 4 frames could not be written"));
  EXPECT_EQ(disk.Files(), std::vector<std::string>{"welle.png"});

  // The space of the failed writes is free again.
  EXPECT_TRUE(SavePixmapAsPng(small, disk / "danach.png", 5, ExecutionContext{}));
}

// The command-line tool writing into the full disk (its PNG files are about
// 750 KiB a frame): exit status 1, one line naming the file, nothing
// half-written.
TEST(FullDisk, CommandLineExitsWithOneAndWritesNothing) {
  SmallDisk disk;
  if (!disk.Mounted()) {
    GTEST_SKIP() << disk.Reason();
  }
  for (const char* layout : {"strip", "frames"}) {
    SCOPED_TRACE(layout);
    const std::string command = std::string("'") + VUNDRAL_CLI_PATH +
                                "' --width 1024 --height 1024 --frames 2 --waves 3000 --size-min 8 --size-max 30 "
                                "--mode normalmap --layout " + layout + " -o '" + (disk / "welle.png") +
                                "' >/dev/null 2>'" + (disk / "../err") + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = Slurp(disk / "../err");
    EXPECT_THAT(err, HasSubstr(std::strerror(ENOSPC)));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(disk.Files().empty()) << ::testing::PrintToString(disk.Files());
  }
}

}  // namespace
}  // namespace vundral
