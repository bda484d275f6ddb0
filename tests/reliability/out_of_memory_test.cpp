// Running out of memory in the middle of any operation a user can start: the
// failure comes back as a value (an engine Status, exit status 1 of the
// command-line tool, a message in the desktop program), nothing is thrown
// past the operation, and repeating the operation gives the same result as
// if nothing had gone wrong.
//
// Each sweep first counts the allocations an operation makes, then runs it
// once per allocation with just that one failing.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <streambuf>

#include "app/cli/error_text.h"
#include "app/cli/cli_run.h"
#include "engine/ocean.h"
#include "engine/parallel.h"
#include "engine/random_source.h"
#include "engine/water_texture.h"
#include "io/image_io.h"
#include "tests/reliability/allocation_faults.h"
#include "tests/reliability/scratch_folder.h"
#include "tests/ui/ui_fixture.h"

namespace vundral {
namespace {

using reliability::ScratchFolder;

std::uint64_t Mix(std::uint64_t hash, const void* data, std::size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 0x100000001B3ull;
  return hash;
}

// Everything the pipeline computes into a texture.
std::uint64_t Fingerprint(const TWaterTexture& t) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  const double ranges[] = {t.MinHeight, t.MaxHeight, t.MaxDeviation};
  h = Mix(h, ranges, sizeof ranges);
  for (const TFrame& f : t.Frame) {
    h = Mix(h, f.RawData->data(), f.RawData->size() * sizeof(double));
    if (f.Heightmap) h = Mix(h, f.Heightmap->data(), f.Heightmap->size() * sizeof(double));
  }
  if (t.Image) {
    for (int i = 0; i < t.Image->Frames(); ++i) h = Mix(h, t.Image->Frame(i).Data(), t.Image->Frame(i).ByteSize());
  }
  return h;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The engine says "memory"; the desktop program says it in German.
bool MentionsMemory(const std::string& message) {
  return message.find("memory") != std::string::npos || message.find("Speicher") != std::string::npos;
}

TImage ReferencePicture() {
  TImage picture(5, 4, 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) picture.LockFrame(0).WritePixel(x, y, MakeArgb(255, 50 * x, 60 * y, 9));
  return picture;
}

std::unique_ptr<TWaterTexture> SmallTexture() {
  RandomSource random;
  return std::move(TWaterTexture::Create({12, 10, 3, 5, 2, 9, 0.5, 2.0, 0, 360}, random, ExecutionContext{})).Value();
}

using Step = std::function<Status(TWaterTexture&)>;

const TImage& Picture() {
  static const TImage picture = ReferencePicture();
  return picture;
}

const Step kRender = [](TWaterTexture& t) { return t.RenderHeightmap(ExecutionContext{}); };
const Step kGauss = [](TWaterTexture& t) { return t.BlurGauss(2, ExecutionContext{}); };
const Step kAverage = [](TWaterTexture& t) { return t.BlurAV(3, ExecutionContext{}); };
const Step kSlopes = [](TWaterTexture& t) { return t.RenderDeviationmap(ExecutionContext{}); };
const Step kHeightmap = [](TWaterTexture& t) { return t.DrawHeightmap(0.8, ExecutionContext{}); };
const Step kNormals = [](TWaterTexture& t) { return t.DrawNormalMap(0.7, ExecutionContext{}); };
const Step kReflection = [](TWaterTexture& t) {
  return t.DrawReflection(0.9, 0.2, -0.1, 3.0, 0xFF102030u, 0xFFF0E0D0u, ExecutionContext{});
};
const Step kReferenceTexture = [](TWaterTexture& t) { return t.DrawTexture(0.9, Picture(), ExecutionContext{}); };
const Step kOcean = [](TWaterTexture& t) { return RenderOcean(t, OceanParameters{}, 4660, ExecutionContext{}); };

struct EngineCase {
  const char* Name;
  std::vector<Step> Before;
  Step Run;
  // A texture whose raw heights are incomplete is discarded, not repaired.
  bool DiscardedAfterFailure = false;
};

std::vector<EngineCase> EngineCases() {
  return {
      {"RenderHeightmap", {}, kRender, true},
      {"RenderOcean", {}, kOcean, true},
      {"BlurGauss", {kRender}, kGauss},
      {"BlurAV", {kRender}, kAverage},
      {"RenderDeviationmap", {kRender, kGauss}, kSlopes},
      {"DrawHeightmap", {kRender, kGauss}, kHeightmap},
      {"DrawNormalMap", {kRender, kGauss, kSlopes}, kNormals},
      {"DrawReflection", {kRender, kAverage, kSlopes}, kReflection},
      {"DrawTexture", {kRender, kGauss, kSlopes}, kReferenceTexture},
  };
}

void PrintTo(const EngineCase& c, std::ostream* os) { *os << c.Name; }

std::unique_ptr<TWaterTexture> Prepared(const EngineCase& c) {
  Picture();  // made once, before any allocation is counted
  // The first parallel loop of a process starts the worker threads; what
  // that allocates belongs to no step.
  const ExecutionContext context;
  ParallelFor(context.ThreadCount(), [](std::int64_t) {}, context);
  auto t = SmallTexture();
  for (const Step& step : c.Before) EXPECT_TRUE(step(*t));
  return t;
}

class EngineOutOfMemory : public ::testing::TestWithParam<EngineCase> {};

TEST_P(EngineOutOfMemory, EveryFailingAllocationIsAStatusAndTheStepCanBeRepeated) {
  const EngineCase& c = GetParam();
  auto reference = Prepared(c);
  fault::ResetCounters();
  ASSERT_TRUE(c.Run(*reference));
  const std::int64_t allocations = fault::Allocations();
  const std::uint64_t expected = Fingerprint(*reference);
  ASSERT_GT(allocations, 0);

  for (std::int64_t k = 0; k < allocations; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(allocations));
    auto t = Prepared(c);
    Status result;
    {
      fault::Armed armed;
      fault::ResetCounters();
      fault::FailAllocationNumber(k);
      EXPECT_NO_THROW(result = c.Run(*t));
    }
    ASSERT_TRUE(fault::Fired());
    if (result) {
      EXPECT_EQ(Fingerprint(*t), expected) << "succeeded with a wrong result";
      continue;
    }
    EXPECT_TRUE(MentionsMemory(EnglishText(result))) << EnglishText(result);
    if (c.DiscardedAfterFailure) continue;
    ASSERT_TRUE(c.Run(*t)) << "the repeated step failed";
    EXPECT_EQ(Fingerprint(*t), expected) << "the failed step left something behind";
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, EngineOutOfMemory, ::testing::ValuesIn(EngineCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(EngineOutOfMemory, CreateFailsAsAValue) {
  fault::ResetCounters();
  const std::uint64_t expected = Fingerprint(*SmallTexture());
  const std::int64_t allocations = fault::Allocations();
  for (std::int64_t k = 0; k < allocations; ++k) {
    RandomSource random;
    Expected<std::unique_ptr<TWaterTexture>> created = Fail(ErrorCode::kNotDrawnYet);  // not run yet; names no memory
    {
      fault::Armed armed;
      fault::ResetCounters();
      fault::FailAllocationNumber(k);
      EXPECT_NO_THROW(created =
                          TWaterTexture::Create({12, 10, 3, 5, 2, 9, 0.5, 2.0, 0, 360}, random, ExecutionContext{}))
          << k;
    }
    if (created) {
      EXPECT_EQ(Fingerprint(*created.Value()), expected) << k;
    } else {
      EXPECT_TRUE(MentionsMemory(EnglishText(created))) << k << ": " << EnglishText(created);
    }
  }
}

// Both exports: a failed one leaves no file and no temporary file behind, and
// the repeated export writes exactly what an undisturbed one writes.
TEST(EngineOutOfMemory, ExportsFailAsAValueAndLeaveNoPartialFiles) {
  auto t = SmallTexture();
  for (const Step& step : {kRender, kGauss, kSlopes, kNormals}) ASSERT_TRUE(step(*t));
  const struct {
    const char* name;
    std::function<Status(const std::string&)> save;
  } exports[] = {
      {"strip", [&](const std::string& path) { return t->SaveStrip(path, ExecutionContext{}); }},
      {"frames", [&](const std::string& path) { return t->SaveFrames(path, ExecutionContext{}); }},
  };
  for (const auto& e : exports) {
    SCOPED_TRACE(e.name);
    ScratchFolder reference;
    fault::ResetCounters();
    ASSERT_TRUE(e.save(reference / "w"));
    const std::int64_t allocations = fault::Allocations();
    const std::vector<std::string> files = reference.Files();

    for (std::int64_t k = 0; k < allocations; ++k) {
      ScratchFolder folder;
      const std::string target = folder / "w";
      Status result;
      {
        fault::Armed armed;
        fault::ResetCounters();
        fault::FailAllocationNumber(k);
        EXPECT_NO_THROW(result = e.save(target)) << k;
      }
      if (!result) {
        EXPECT_TRUE(MentionsMemory(EnglishText(result))) << k << ": " << EnglishText(result);
        for (const std::string& name : folder.Files()) {
          EXPECT_NE(name.front(), '.') << k << ": temporary file left: " << name;
          EXPECT_EQ(Slurp(folder / name), Slurp(reference / name)) << k << ": " << name;
        }
      }
      ASSERT_TRUE(e.save(folder / "w")) << k;
      ASSERT_EQ(folder.Files(), files) << k;
      for (const std::string& name : files) EXPECT_EQ(Slurp(folder / name), Slurp(reference / name)) << k;
    }
  }
}

TEST(PictureOutOfMemory, LoadingFailsAsAValue) {
  ScratchFolder folder;
  ASSERT_TRUE(SavePixmapAsPng(ReferencePicture().Frame(0), folder / "p.png", 5, ExecutionContext{}));
  const std::string path = folder / "p.png";
  fault::ResetCounters();
  auto reference = LoadImage(path);
  ASSERT_TRUE(reference.Ok()) << EnglishText(reference);
  const std::int64_t allocations = fault::Allocations();
  for (std::int64_t k = 0; k < allocations; ++k) {
    Expected<std::unique_ptr<TImage>> loaded = Fail(ErrorCode::kNotDrawnYet);  // not run yet; names no memory
    {
      fault::Armed armed;
      fault::ResetCounters();
      fault::FailAllocationNumber(k);
      EXPECT_NO_THROW(loaded = LoadImage(path)) << k;
    }
    if (loaded) {
      const TPixmap& got = loaded.Value()->Frame(0);
      const TPixmap& want = reference.Value()->Frame(0);
      EXPECT_EQ(std::memcmp(got.Data(), want.Data(), want.ByteSize()), 0) << k;
    } else {
      EXPECT_TRUE(MentionsMemory(EnglishText(loaded))) << k << ": " << EnglishText(loaded);
    }
  }
}

// Output into a fixed buffer, so that the test's own streams cannot be the
// allocation that fails.
class FixedOutput : public std::streambuf {
 public:
  FixedOutput() { setp(buffer_, buffer_ + sizeof buffer_); }
  std::string Text() const { return std::string(pbase(), pptr()); }

 private:
  char buffer_[8192];
};

// The whole command, from the option parser to the last file: exit status 1
// with a one-line message, never an abort, and no half-written file.
TEST(CommandLineOutOfMemory, EveryFailingAllocationExitsWithOne) {
  ScratchFolder folder;
  ASSERT_TRUE(SavePixmapAsPng(ReferencePicture().Frame(0), folder / "picture.png", 5, ExecutionContext{}));
  const std::vector<std::string> common = {"--width", "6", "--height", "5", "--frames", "2", "--waves", "3",
                                           "--size-min", "2", "--size-max", "6", "--blur", "gauss",
                                           "--radius", "2", "--mode", "reference", "--reference",
                                           folder / "picture.png", "--seed", "7", "--threads", "2"};
  for (const char* layout : {"strip", "frames"}) {
    SCOPED_TRACE(layout);
    ScratchFolder reference;
    std::vector<std::string> args = common;
    args.insert(args.end(), {"--layout", layout, "-o", reference / "w.png"});
    fault::ResetCounters();
    {
      FixedOutput out, err;
      std::ostream outStream(&out), errStream(&err);
      ASSERT_EQ(cli::RunCommandLine(args, outStream, errStream, nullptr), 0) << err.Text();
    }
    const std::int64_t allocations = fault::Allocations();
    const std::vector<std::string> files = reference.Files();

    for (std::int64_t k = 0; k < allocations; ++k) {
      ScratchFolder run;
      args.back() = run / "w.png";
      FixedOutput out, err;
      std::ostream outStream(&out), errStream(&err);
      int exit = -1;
      {
        fault::Armed armed;
        fault::ResetCounters();
        fault::FailAllocationNumber(k);
        EXPECT_NO_THROW(exit = cli::RunCommandLine(args, outStream, errStream, nullptr)) << k;
      }
      if (exit == 0) {
        EXPECT_EQ(run.Files(), files) << k;
        continue;
      }
      ASSERT_EQ(exit, 1) << k << ": " << err.Text();
      EXPECT_TRUE(MentionsMemory(err.Text())) << k << ": " << err.Text();
      EXPECT_EQ(out.Text(), "") << k;
      for (const std::string& name : run.Files()) {
        EXPECT_NE(name.front(), '.') << k << ": temporary file left: " << name;
        EXPECT_EQ(Slurp(run / name), Slurp(reference / name)) << k << ": " << name;
      }
    }
  }
}

}  // namespace

// The desktop program: every step that allocates much, made to fail by a
// limit on the size of one allocation, shows one message and keeps what the
// user had.
namespace ui {
namespace {

class UiOutOfMemory : public UiTest {
 protected:
  // Runs the click with every allocation above bytes failing.
  void ClickShort(gui::Gadget button, std::size_t bytes) {
    fault::Armed armed;
    fault::FailAllocationsAbove(bytes);
    EXPECT_NO_THROW(Click(button));
  }
  void ChooseShort(int tag, std::size_t bytes) {
    fault::Armed armed;
    fault::FailAllocationsAbove(bytes);
    EXPECT_NO_THROW(Choose(tag));
  }
  void ExpectOneMessage(const std::string& title) {
    ASSERT_EQ(tk.Messages().size(), 1u);
    EXPECT_EQ(tk.Messages()[0].Title, title);
    EXPECT_TRUE(MentionsMemory(tk.Messages()[0].Text)) << tk.Messages()[0].Text;
  }
  TempDir dir;
};

TEST_F(UiOutOfMemory, WaterKeepsThePreviousTextureWhenTheWavesCannotBeTabulated) {
  MakeDrawnTexture();
  const TWaterTexture* previous = program.CurrentTexture.get();
  Choose(TMenu::cSettingsWater);
  // Waves 600 texels wide need a table of 300 x 300 reals each.
  Type(Water().WaterWidthField.Gadget, "64");
  Type(Water().WaterWaveSizeMinField.Gadget, "600");
  Type(Water().WaterWaveSizeMaxField.Gadget, "600");
  ClickShort(Water().WaterNextButton, 256 << 10);
  ExpectOneMessage("Zu wenig Speicher");
  EXPECT_EQ(program.CurrentTexture.get(), previous);
  EXPECT_TRUE(Shown(Water().WaterWindow));
  EXPECT_FALSE(Shown(Blur().BlurWindow));
  EXPECT_EQ(tk.StatusText(program.MainWindow), "");
  // The user lowers the wave size and goes on.
  Type(Water().WaterWaveSizeMinField.Gadget, "20");
  Type(Water().WaterWaveSizeMaxField.Gadget, "20");
  Click(Water().WaterNextButton);
  EXPECT_NE(program.CurrentTexture.get(), previous);
  EXPECT_TRUE(Shown(Blur().BlurWindow));
}

TEST_F(UiOutOfMemory, EveryLaterStepShowsAMessageAndChangesNothing) {
  CreateTexture(64, 64, 2);
  ClickShort(Blur().BlurGaussRadio, ~std::size_t(0));
  ClickShort(Blur().BlurNextButton, 16 << 10);  // a filtered field is 32 KiB
  ExpectOneMessage("Fehler beim Weichzeichnen");
  EXPECT_TRUE(Shown(Blur().BlurWindow));
  tk.ClearLogs();

  Click(Blur().BlurNextButton);
  ASSERT_TRUE(Shown(Draw().DrawWindow));
  Click(Draw().DrawNormalMapRadio);
  ClickShort(Draw().DrawFinishButton, 8 << 10);  // an image frame is 16 KiB
  ExpectOneMessage("Fehler beim Zeichnen");
  EXPECT_FALSE(tk.IsChoosable(program.MenuItemSaveStrip));
  tk.ClearLogs();

  Click(Draw().DrawFinishButton);
  ASSERT_TRUE(tk.IsChoosable(program.MenuItemSaveStrip));
  for (int tag : {TMenu::cFileSaveStrip, TMenu::cFileSaveFrames}) {
    SCOPED_TRACE(tag);
    tk.ScriptFileAnswer(dir / "wave.png");
    ChooseShort(tag, 16 << 10);  // the strip is 32 KiB, the write buffer 64 KiB
    ExpectOneMessage("Fehler beim Speichern");
    EXPECT_TRUE(dir.Files().empty());
    tk.ClearLogs();
  }
  tk.ScriptFileAnswer(dir / "wave.png");
  Choose(TMenu::cFileSaveStrip);
  EXPECT_TRUE(tk.Messages().empty());
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"wave.png"});
}

TEST_F(UiOutOfMemory, PictureThatCannotBeHeldIsNotLoaded) {
  TPixmap pixels(64, 64);
  ASSERT_TRUE(SavePixmapAsPng(pixels, dir / "picture.png", 5, ExecutionContext{}));
  CreateTexture(8, 8, 2);
  Click(Blur().BlurNextButton);
  tk.ScriptFileAnswer(dir / "picture.png");
  ClickShort(Draw().DrawLoadButton, 8 << 10);  // the picture is 16 KiB
  ExpectOneMessage("Fehler beim Laden");
  EXPECT_EQ(program.ReferenceImage, nullptr);
  EXPECT_FALSE(Enabled(Draw().DrawReferenceRadio));
}

}  // namespace
}  // namespace ui
}  // namespace vundral
