// The memory limits of the process's own control group and of the groups
// above it, read from a fake tree through GroupMemoryLeft's folders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include <sstream>

#include "app/cli/cli_run.h"
#include "core/available_memory.h"
#include "engine/memory_budget.h"
#include "engine/water_texture.h"
#include "tests/reliability/scratch_folder.h"

namespace vundral {
namespace {

using reliability::ScratchFolder;
constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;

void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text << "\n";
}

std::string Bytes(std::uint64_t mib) { return std::to_string(mib * kMiB); }

TEST(GroupMemory, SmallestRoomFromTheOwnGroupUpToTheRoot) {
  const struct {
    const char* Name;
    const char* Cgroup;  // /proc/self/cgroup
    std::vector<std::pair<const char*, std::string>> Files;
    std::uint64_t Left;
  } cases[] = {
      {"v2: the parent's limit is the tighter one", "0::/a/b/c\n",
       {{"cgroup.controllers", "memory"},
        {"a/memory.max", Bytes(100)}, {"a/memory.current", Bytes(30)},
        {"a/b/memory.max", "max"}, {"a/b/memory.current", Bytes(25)},
        {"a/b/c/memory.max", Bytes(200)}, {"a/b/c/memory.current", Bytes(20)}},
       70 * kMiB},
      {"v2: the own group's limit is the tighter one", "0::/a/b\n",
       {{"cgroup.controllers", "memory"},
        {"a/memory.max", Bytes(100)}, {"a/memory.current", Bytes(30)},
        {"a/b/memory.max", Bytes(40)}, {"a/b/memory.current", Bytes(25)}},
       15 * kMiB},
      {"v2 beside v1 (unified), usage past the limit", "0::/s\n",
       {{"unified/s/memory.max", Bytes(10)}, {"unified/s/memory.current", Bytes(11)}},
       0},
      {"v1 with other controllers, nested", "12:pids:/\n4:cpu,memory:/x/y\n0::/\n",
       {{"memory/memory.limit_in_bytes", "9223372036854771712"}, {"memory/memory.usage_in_bytes", Bytes(900)},
        {"memory/x/memory.limit_in_bytes", Bytes(50)}, {"memory/x/memory.usage_in_bytes", Bytes(10)},
        {"memory/x/y/memory.limit_in_bytes", "9223372036854771712"},
        {"memory/x/y/memory.usage_in_bytes", Bytes(5)}},
       40 * kMiB},
      {"v1: a group not in sight (no cgroup namespace) counts as the root", "4:memory:/docker/abc\n",
       {{"memory/memory.limit_in_bytes", Bytes(64)}, {"memory/memory.usage_in_bytes", Bytes(4)}},
       60 * kMiB},
      {"no limit anywhere", "0::/a\n",
       {{"cgroup.controllers", "memory"}, {"a/memory.max", "max"}, {"memory.max", "max"}},
       UINT64_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchFolder folder;
    const std::filesystem::path mount = folder.Path() / "cgroup";
    std::filesystem::create_directories(mount);
    for (const auto& [file, text] : c.Files) Write(mount / file, text);
    Write(folder.Path() / "self_cgroup", c.Cgroup);
    EXPECT_EQ(GroupMemoryLeft(folder / "self_cgroup", mount.string()), c.Left);
  }
}

// The figure a refusal gives is the usable one: the available memory less
// the tenth held back, so a need below it is never refused.
TEST(GroupMemory, RefusalGivesTheUsableFigure) {
  SetAvailableMemoryForTesting(100 * kMiB);
  const Status refused = CheckAvailableMemory(95 * kMiB, MemoryUse::kMotionVectors);
  EXPECT_TRUE(CheckAvailableMemory(90 * kMiB, MemoryUse::kMotionVectors));
  SetAvailableMemoryForTesting(std::nullopt);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.Details().Needed, 95 * kMiB);
  EXPECT_EQ(refused.Details().Available, 90 * kMiB);
}

// Stages the run went into.
class StageLog : public cli::StageProgress {
 public:
  void Stage(const std::string& name) override { Stages.push_back(name); }
  Progress Sink() override { return {}; }
  void Done() override {}
  std::vector<std::string> Stages;
};

// Every stage's memory is known before the first step: a run whose texture
// fits but one of whose stages does not is refused before the synthesis,
// not after it, the filter and the shading; the message names the stage.
TEST(UpFrontMemory, AStageThatDoesNotFitIsRefusedBeforeTheFirstStep) {
  const struct {
    std::vector<std::string> Args;
    const char* Names;
  } cases[] = {
      {{"--motion-vectors"}, "not enough memory for the motion vectors: needs "},
      {{"--mode", "caustics"}, "not enough memory for the caustics: needs "},
      {{"--preview", "gif"}, "not enough memory for the animated preview: needs "},
      {{"--blur", "gauss"}, "not enough memory for the filtered heights: needs "},
  };
  WaterParameters water;
  water.Width = 256;
  water.Height = 256;
  water.Frames = 8;
  const std::uint64_t texture = memory_budget::TextureBytes(water);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Names);
    ScratchFolder folder;
    std::vector<std::string> args{"--width", "256", "--height", "256", "--frames", "8", "--threads", "2",
                                  "-o", folder / "w.png"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    // Usable (nine tenths): the texture and half a MiB more, no stage.
    SetAvailableMemoryForTesting((texture + kMiB / 2) / 9 * 10);
    StageLog log;
    std::ostringstream out, err;
    const int exit = cli::RunCommandLine(args, out, err, &log, CancelToken());
    SetAvailableMemoryForTesting(std::nullopt);
    EXPECT_EQ(exit, 1);
    EXPECT_THAT(log.Stages, ::testing::IsEmpty());
    EXPECT_THAT(err.str(), ::testing::HasSubstr(c.Names));
    // The figure given is the usable one, below which nothing is refused.
    EXPECT_THAT(err.str(), ::testing::HasSubstr(FormatByteCount(texture + kMiB / 2) + " available"));
    EXPECT_FALSE(std::filesystem::exists(folder / "w.png"));
  }
}

}  // namespace
}  // namespace vundral
