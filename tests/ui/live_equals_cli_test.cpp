// The Werkbank's engine side against the command-line tool: random sequences
// of edits (water values and model, seed, filter on both sides of the FFT threshold, every
// shading and convention, caustics, reference picture) run through the
// recompute worker as the Werkbank runs them, some cancelled by the next;
// after each sequence every export form is written from the texture handed
// over, as the export dialog writes it, and the files must equal byte for
// byte what vundral-cli writes from the settings file written beside them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli_run.h"
#include "engine/random_source.h"
#include "io/image_io.h"
#include "export/export_run.h"
#include "ui/live_recompute.h"

namespace vundral::ui {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> FilesOf(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// The export forms, each with the settings file: every layout, the previews,
// both motion depths and y directions; 16-bit and OpenEXR where the mode has
// them.
std::vector<ExportSettings> FormsFor(DrawMode mode, WaterModel model) {
  std::vector<ExportSettings> forms;
  auto add = [&](auto change) {
    ExportSettings e;
    e.WriteSettingsFile = true;
    change(e);
    // The ocean's motion vectors are fitted only.
    if (e.MotionVectors && model == WaterModel::kOcean && e.MotionVectorKind == MotionKind::kSteps) return;
    forms.push_back(e);
  };
  add([](ExportSettings& e) { e.Preview = PreviewFormat::kWebp; });
  add([](ExportSettings& e) {
    e.Layout = ExportLayout::kGrid;
    e.Preview = PreviewFormat::kGif;
    e.MotionVectors = true;
    e.MotionDepth = 8;
    e.MotionYAxis = MotionY::kDown;
  });
  add([](ExportSettings& e) {
    e.Layout = ExportLayout::kFrames;
    e.MotionVectors = true;
  });
  add([](ExportSettings& e) {
    e.Layout = ExportLayout::kGrid;
    e.Columns = 1;
    e.MotionVectors = true;
    e.MotionYAxis = MotionY::kDown;
  });
  add([](ExportSettings& e) {
    e.MotionVectors = true;
    e.MotionDepth = 8;
  });
  if (mode == DrawMode::kHeightmap || mode == DrawMode::kCaustics) {
    add([](ExportSettings& e) { e.Depth = 16; });
    add([](ExportSettings& e) {
      e.Format = PictureFormat::kExr;
      e.MotionVectors = true;
    });
  }
  return forms;
}

class LiveEqualsCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vundral-live-cli-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Two reference pictures of different sizes, as PNG files.
    for (int k = 0; k < 2; ++k) {
      TImage picture(7 + 5 * k, 9 - 3 * k, 1);
      TPixmap& p = picture.LockFrame(0);
      for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
          p.WritePixel(x, y, MakeArgb(255, unsigned(x * 37 + k * 90), unsigned(y * 23), unsigned((x ^ y) * 41)));
      picture.UnlockFrame(0);
      const std::string path = (dir_ / ("picture" + std::to_string(k) + ".png")).string();
      ASSERT_TRUE(SavePixmapAsPng(picture.Frame(0), path, 6, ExecutionContext{}).Ok());
      pictures_.push_back(path);
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Starts a job with the values, as the Werkbank does.
  void Start(LiveRecompute& live, const LiveValues& v) {
    std::shared_ptr<const TImage> reference;
    if (v.Pipeline.Draw.Mode == DrawMode::kReference) {
      auto loaded = LoadImage(v.ReferencePath);
      ASSERT_TRUE(loaded.Ok());
      reference = std::shared_ptr<const TImage>(std::move(loaded).Value());
    }
    auto water = WaterStage::Make(WaterInputsOf(v.Pipeline, v.Seed), ExecutionContext{});
    ASSERT_TRUE(water.Ok());
    live.Start(v, std::move(water).Value(), std::move(reference));
  }

  // One random edit of one field of some stage.
  void Edit(LiveValues& v, std::mt19937& rng) {
    auto pick = [&](auto... options) {
      const std::vector<std::common_type_t<decltype(options)...>> all{options...};
      return all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(rng)];
    };
    WaterParameters& w = v.Pipeline.Water;
    DrawSettings& d = v.Pipeline.Draw;
    switch (std::uniform_int_distribution<int>(0, 20)(rng)) {
      case 0:
        w.Width = pick(12, 16, 20);
        break;
      case 1:
        w.Height = pick(12, 16);
        break;
      case 2:
        w.Frames = pick(1, 2, 3);
        break;
      case 3:
        w.Waves = pick(1, 2, 4, 6);
        break;
      case 4:
        w.WaveSizeMin = pick(2, 4, 6);
        w.WaveSizeMax = w.WaveSizeMin + pick(0, 4, 8);
        break;
      case 5:
        w.WaveSpeedMin = pick(0.5, 1.0);
        w.WaveSpeedMax = w.WaveSpeedMin + pick(0.0, 0.5, 2.0);
        break;
      case 6:
        w.WaveDirectionMin = pick(-90, 0);
        w.WaveDirectionMax = pick(45, 180, 360);
        break;
      case 7:
        v.Seed = pick(4660, 77, 1234567);
        break;
      // Radius 3 is filtered directly on these sizes, 4 and more by the FFT.
      case 8:
        v.Pipeline.Blur = pick(BlurKind::kNone, BlurKind::kAverage, BlurKind::kGauss);
        break;
      case 9:
        v.Pipeline.Radius = pick(1, 2, 3, 4, 5, 7, 12);
        break;
      case 10:
        d.Mode = pick(DrawMode::kHeightmap, DrawMode::kNormalMap, DrawMode::kTexture, DrawMode::kReference,
                      DrawMode::kCaustics);
        break;
      case 11:
        d.Strength = pick(0.25, 0.5, 0.8, 1.0);
        break;
      case 12:
        d.LightX = pick(-0.5, 0.0, 0.2, 0.7);
        d.LightY = pick(-0.2, 0.3);
        break;
      case 13:
        d.LightIntensity = pick(1.0, 4.0, 9.0);
        d.Ambient = pick(0xFF0088FFu, 0xFF102030u);
        d.Light = pick(0xFFFFFFFFu, 0xFFFFEEDDu);
        break;
      case 14:
        d.Normals = pick(NormalConvention::kClassic, NormalConvention::kOpenGl, NormalConvention::kDirectX);
        break;
      case 15:
        d.CausticDepth = pick(4.0, 32.0);
        d.CausticHeight = pick(2.0, 16.0);
        break;
      case 16:
        d.CausticClip = pick(0.5, 3.0);
        d.CausticPhotons = pick(1, 2, 4);
        break;
      case 17:
        v.ReferencePath = pictures_[std::size_t(pick(0, 1))];
        break;
      // Sparse waves: wide flat stretches, where the FFT method's heights
      // are in doubt and the certificates decide the pixels.
      case 19:
        v.Pipeline.Model = pick(WaterModel::kWaves, WaterModel::kOcean);
        break;
      case 20:
        v.Pipeline.Ocean.Wind = pick(6.0, 10.0);
        v.Pipeline.Ocean.Height = pick(0.5, 1.0);
        break;
      case 18:
        w = WaterParameters{48, 40, pick(1, 2), pick(1, 2), 4, 6, 1.0, 2.0, 0, 360};
        break;
    }
  }

  // Every export form from the texture handed over, beside what the tool
  // writes from the settings file; both folders must hold the same bytes.
  void ExpectSameExports(const LiveRecompute::Result& result, const std::string& trace) {
    const LiveValues& v = result.Values;
    std::shared_ptr<const TImage> reference;
    if (v.Pipeline.Draw.Mode == DrawMode::kReference) {
      auto loaded = LoadImage(v.ReferencePath);
      ASSERT_TRUE(loaded.Ok());
      reference = std::shared_ptr<const TImage>(std::move(loaded).Value());
    }
    int n = 0;
    for (const ExportSettings& form : FormsFor(v.Pipeline.Draw.Mode, v.Pipeline.Model)) {
      SCOPED_TRACE(trace + ", export form " + std::to_string(n));
      const fs::path gui = dir_ / ("gui" + std::to_string(n)), cli = dir_ / ("cli" + std::to_string(n));
      ++n;
      fs::create_directories(gui);
      fs::create_directories(cli);
      TextureSettings wanted;
      wanted.Pipeline = v.Pipeline;
      wanted.Seed = v.Seed;
      wanted.ReferencePath = v.Pipeline.Draw.Mode == DrawMode::kReference ? v.ReferencePath : std::string();
      wanted.Export = form;
      const std::string stem = (gui / "water").string();
      auto written = settings::ExportWithSettings(*result.Texture, v.Pipeline.Draw, wanted, reference.get(), stem,
                                                  ExecutionContext{});
      ASSERT_TRUE(written.Ok()) << int(written.AsStatus().Code());
      // The preview and the settings file are the export's choices, not
      // settings: given as options.
      std::vector<std::string> args = {"--from",  stem + ".json", "--output", (cli / "water.png").string(),
                                       "--quiet", "--metadata"};
      if (form.Preview != PreviewFormat::kNone) {
        args.push_back("--preview");
        args.push_back(form.Preview == PreviewFormat::kWebp ? "webp" : "gif");
      }
      std::ostringstream out, err;
      const int exit = cli::RunCommandLine(args, out, err, nullptr, CancelToken{});
      ASSERT_EQ(exit, 0) << err.str();
      const auto a = FilesOf(gui), b = FilesOf(cli);
      ASSERT_EQ(a.size(), b.size());
      for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name;
        EXPECT_TRUE(bytes == b.at(name)) << name << " differs";
      }
      fs::remove_all(gui);
      fs::remove_all(cli);
    }
  }

  fs::path dir_;
  std::vector<std::string> pictures_;
};

TEST_F(LiveEqualsCli, EveryExportAfterRandomEditsEqualsTheToolsOutput) {
  std::mt19937 rng(20261218);
  for (int sequence = 0; sequence < 10; ++sequence) {
    LiveRecompute live([](int) {});
    LiveValues v;
    v.Seed = RandomSource::kInitialState;
    // Every other sequence starts from sparse waves under the average filter
    // by the FFT method, drawn as a normal map.
    if (sequence % 2 == 0) {
      v.Pipeline.Water = WaterParameters{16, 16, 2, 4, 4, 8, 1.0, 2.0, 0, 360};
      v.Pipeline.Blur = BlurKind::kGauss;
      v.Pipeline.Radius = 5;
    } else {
      v.Pipeline.Water = WaterParameters{48, 40, 2, 2, 4, 6, 1.0, 2.0, 0, 360};
      v.Pipeline.Blur = BlurKind::kAverage;
      v.Pipeline.Radius = 5;
      v.Pipeline.Draw.Mode = DrawMode::kNormalMap;
    }
    v.ReferencePath = pictures_[0];
    std::ostringstream trace;
    trace << "sequence " << sequence << ":";
    Start(live, v);
    live.WaitIdle();
    ASSERT_TRUE(live.Take().has_value());
    const int edits = std::uniform_int_distribution<int>(2, 6)(rng);
    std::optional<LiveRecompute::Result> last;
    for (int e = 0; e < edits; ++e) {
      // Now and then a change that the next one cancels before it is taken.
      if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
        LiveValues passing = v;
        Edit(passing, rng);
        ASSERT_NO_FATAL_FAILURE(Start(live, passing));
      }
      Edit(v, rng);
      ASSERT_NO_FATAL_FAILURE(Start(live, v));
      live.WaitIdle();
      last = live.Take();
      ASSERT_TRUE(last.has_value());
      ASSERT_TRUE(last->Outcome.Ok()) << trace.str();
      trace << " " << int(last->From);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSameExports(*last, trace.str()));
  }
}

}  // namespace
}  // namespace vundral::ui
