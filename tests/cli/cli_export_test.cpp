// The tool's export options end to end: settings files that remake the
// pictures byte for byte, their refusals, the new usage errors, previews.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli_fixture.h"
#include "decoded_files.h"
#include "io/image_io.h"

namespace vundral {
namespace {

namespace fs = std::filesystem;

using cli_test::Outcome;
using cli_test::Slurp;
using CliExport = cli_test::CliFixture;

// Splits on '\n'. A trailing newline leaves no empty last element, text without one still yields
// its final piece, and empty text yields none. For example, "a\nb\n" gives {"a", "b"}.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// --metadata, then --from on the file: the same pictures, byte for byte,
// for several settings; the file holds the state before creation also
// when no seed was given.
TEST_F(CliExport, SettingsFileRemakesThePicturesByteForByte) {
  TPixmap picture(7, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) picture.WritePixel(x, y, MakeArgb(60 * y, 36 * x, 50 * y, 200 - 9 * x));
  ASSERT_TRUE(SavePixmapAsPng(picture, P("ref.png"), 5, ExecutionContext{}));
  // Every case shares this small texture, so nineteen settings run quickly.
  const std::string small = "--width 12 --height 10 --frames 5 --waves 7 --size-min 3 --size-max 11 ";
  const struct {
    const char* name;
    std::string args;
  } cases[] = {
      {"defaults", small},
      {"grid-opengl", small + "--layout grid --mode normalmap --normals opengl --blur gauss --radius 2 --seed 77"},
      {"directx-frames", small + "--layout frames --mode normalmap --normals directx --strength 0.6 --seed 5"},
      {"heightmap-16", small + "--mode heightmap --depth 16 --layout grid --columns 2 --strength 0.7 --seed 123"},
      {"heightmap-16-frames", small + "--mode heightmap --depth 16 --layout frames --blur average --radius 3"},
      {"texture", small + "--light-x -0.35 --light-y 0.1 --intensity 0.1 --ambient 102030 --light-color f0e0d0"},
      {"reference", small + "--mode reference --reference '" + P("ref.png") + "' --strength 0.9 --speed-max 0.3"},
      {"caustics", small + "--mode caustics --caustic-depth 9.5 --caustic-height 30 --caustic-clip 2.25 "
                           "--caustic-photons 3 --layout grid --blur gauss --radius 2"},
      {"caustics-16", small + "--mode caustics --depth 16 --layout frames --seed 99"},
      {"motion-grid", small + "--motion-vectors --layout grid --columns 2 --blur gauss --radius 2"},
      {"motion-8-down-frames",
       small + "--motion-vectors --motion-y down --motion-depth 8 --layout frames --mode normalmap --seed 8"},
      {"lit-preview", small + "--mode normalmap --normals directx --preview webp --preview-view lit --lit-x 0.4 "
                              "--lit-y -0.2 --lit-color 804020 --preview-tiles 2 --preview-fps 24"},
      {"gutter-grid-gif", small + "--layout grid --columns 2 --rows 3 --gutter 3 --preview gif --preview-tiles 3 "
                                  "--preview-fps 60"},
      {"gutter-motion-16", small + "--mode heightmap --depth 16 --motion-vectors --gutter 2 --layout grid "
                                    "--rows 2"},
      {"ocean-grid", small + "--model ocean --ocean-patch 90 --ocean-wind 7.5 --ocean-wind-direction -30 "
                             "--ocean-alignment 2 --ocean-height 2.5 --ocean-period 6 --ocean-cutoff 0 "
                             "--mode normalmap --layout grid --blur gauss --radius 2 --seed 31"},
      {"ocean-caustics-16-frames", small + "--model ocean --mode caustics --depth 16 --layout frames"},
      {"ocean-motion-grid", small + "--model ocean --ocean-patch 40 --motion-vectors --layout grid --columns 2 "
                                    "--blur gauss --radius 2"},
      {"ocean-motion-8-down-frames", small + "--model ocean --ocean-patch 40 --motion-vectors --motion-y down "
                                             "--motion-depth 8 --layout frames --mode normalmap --seed 8"},
      {"ocean-motion-16", small + "--model ocean --motion-vectors --mode heightmap --depth 16 --gutter 1 "
                                   "--layout grid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string a = P(std::string(c.name) + "-a.png"), b = P(std::string(c.name) + "-b.png");
    // With --metadata, the last line of standard output is the settings file, named after the
    // picture with .json in place of .png.
    const Outcome first = Run(c.args + " --metadata -o '" + a + "'");
    ASSERT_EQ(first.Exit, 0) << first.Err;
    const std::vector<std::string> made = Lines(first.Out);
    ASSERT_EQ(made.back(), P(std::string(c.name) + "-a.json"));
    const std::string json = Slurp(made.back());
    // Without --seed the file must still hold a seed, 4660. That value is what lets --from remake
    // unseeded runs.
    if (c.args.find("--seed") == std::string::npos) {
      EXPECT_NE(json.find("\"seed\": 4660"), std::string::npos);
    }

    const Outcome again = Run("--from '" + made.back() + "' -o '" + b + "'");
    ASSERT_EQ(again.Exit, 0) << again.Err;
    const std::vector<std::string> remade = Lines(again.Out);
    // --from lists the same pictures in the same order, minus the settings file. That is why
    // made[i] and remade[i] are paired.
    ASSERT_EQ(remade.size() + 1, made.size()) << "the same pictures, without the settings file";
    for (std::size_t i = 0; i < remade.size(); ++i) {
      const std::string original = Slurp(made[i]);
      ASSERT_FALSE(original.empty()) << made[i];
      // EXPECT_TRUE on == keeps a failure from printing the whole binary contents of both files.
      EXPECT_TRUE(original == Slurp(remade[i])) << made[i] << " and " << remade[i] << " differ";
    }
  }
}

// The tool names the motion vectors' file after the picture's and prints
// their scale S, the same number the settings file holds.
TEST_F(CliExport, MotionVectorsFollowThePictureAndTheirScaleIsPrinted) {
  const Outcome o = Run("--width 16 --height 8 --frames 3 --speed-min 0.5 --speed-max 3 --motion-vectors --metadata -o '" +
                        P("w.png") + "'");
  ASSERT_EQ(o.Exit, 0) << o.Err;
  // The motion file takes the picture's stem with _motion added, and it is listed between the
  // picture and the settings file.
  EXPECT_EQ(Lines(o.Out), (std::vector<std::string>{P("w.png"), P("w_motion.png"), P("w.json")}));
  const std::string json = Slurp(P("w.json"));
  const std::string key = "\"scale_texels_per_frame\": ";
  const std::size_t at = json.find(key);
  ASSERT_NE(at, std::string::npos) << json;
  // Takes the text after the key up to the next comma or newline. The line on standard error must
  // hold the very same digits.
  const std::string scale = json.substr(at + key.size(), json.find_first_of(",\n", at) - at - key.size());
  EXPECT_NE(o.Err.find("motion vectors: S = " + scale + " texels per frame"), std::string::npos) << o.Err;
  const double s = std::stod(scale);
  // S must lie above --speed-min 0.5 and at most --speed-max 3.
  EXPECT_GT(s, 0.5);
  EXPECT_LE(s, 3.0);
  const test::PngSamples motion = test::ReadPngSamples(P("w_motion.png"));
  // Three frames of 16 side by side make 48 columns. Colour type 2 is RGB without alpha, here at
  // 16 bits per sample.
  EXPECT_EQ(motion.Width, 48);
  EXPECT_EQ(motion.BitDepth, 16);
  EXPECT_EQ(motion.ColorType, 2);
  // Without the option nothing of it: no file, no line.
  const Outcome plain = Run("--width 16 --height 8 --frames 3 -o '" + P("p.png") + "'");
  EXPECT_EQ(plain.Err.find("motion"), std::string::npos);
  EXPECT_FALSE(fs::exists(P("p_motion.png")));
}

// The settings file records the kind, and --from brings it back; the
// steps' file differs from the fitted one.
TEST_F(CliExport, MotionKindIsRecordedAndReadBack) {
  const std::string texture = "--width 24 --height 16 --frames 4 --waves 6 --size-min 6 --size-max 10 --speed-min 1.5 "
                              "--speed-max 3 --motion-vectors --metadata";
  ASSERT_EQ(Run(texture + " --motion-kind steps -o '" + P("s.png") + "'").Exit, 0);
  ASSERT_EQ(Run(texture + " -o '" + P("f.png") + "'").Exit, 0);
  EXPECT_NE(Slurp(P("s.json")).find("\"kind\": \"steps\""), std::string::npos) << Slurp(P("s.json"));
  EXPECT_NE(Slurp(P("f.json")).find("\"kind\": \"fit\""), std::string::npos);
  // Both runs use the same texture and seed, so the only difference between their motion files
  // comes from the kind.
  EXPECT_NE(Slurp(P("s_motion.png")), Slurp(P("f_motion.png")));
  ASSERT_EQ(Run("--from '" + P("s.json") + "' -o '" + P("r.png") + "'").Exit, 0);
  EXPECT_TRUE(Slurp(P("r_motion.png")) == Slurp(P("s_motion.png")));
  // An unknown kind is a usage error, exit 2.
  EXPECT_EQ(Run(texture + " --motion-kind velocity -o '" + P("x.png") + "'").Exit, 2);
}

// --blend-report writes nothing (no output file needed) and prints the three
// figures; none is the worst, the fitted vectors beat the steps here.
TEST_F(CliExport, BlendReportPrintsThreeFiguresAndWritesNothing) {
  const std::string texture = "--width 32 --height 32 --frames 8 --waves 12 --size-min 8 --size-max 16 --speed-min 1 "
                              "--speed-max 2.5 --blend-report -q";
  // -o is given but must produce no file. The next run shows the report needs no -o at all.
  const Outcome fit = Run(texture + " -o '" + P("never.png") + "'");
  ASSERT_EQ(fit.Exit, 0) << fit.Err;
  EXPECT_FALSE(fs::exists(P("never.png")));
  const Outcome steps = Run(texture + " --motion-kind steps");
  ASSERT_EQ(steps.Exit, 0) << steps.Err;
  // Each of the three lines must start with its name followed by a space, and the number follows
  // the first space. resize(3) keeps the indexing below in bounds when fewer lines came.
  auto figures = [](const std::string& out) {
    std::vector<double> v;
    const std::vector<std::string> lines = Lines(out);
    const char* names[] = {"none ", "crossfade ", "motion "};
    EXPECT_EQ(lines.size(), 3u) << out;
    for (std::size_t i = 0; i < lines.size() && i < 3; ++i) {
      EXPECT_EQ(lines[i].rfind(names[i], 0), 0u) << lines[i];
      v.push_back(std::stod(lines[i].substr(lines[i].find(' ') + 1)));
    }
    v.resize(3);
    return v;
  };
  const std::vector<double> f = figures(fit.Out), s = figures(steps.Out);
  // The none and cross-fade figures do not depend on the motion kind, so they must be equal
  // exactly. Only the motion figure changes, and the fitted one must be lower.
  EXPECT_EQ(f[0], s[0]);
  EXPECT_EQ(f[1], s[1]);
  EXPECT_GT(f[0], f[1]);
  EXPECT_LT(f[2], s[2]);
  EXPECT_GT(f[2], 0.0);
}

// The ocean's vectors are fitted: the tool makes them (the default kind)
// and its blend report measures them against the ocean's own in-between
// frames, where they beat cross-fading on fast-moving swell.
TEST_F(CliExport, OceanMakesFittedMotionVectorsAndReportsTheirBlend) {
  const std::string ocean = "--model ocean --width 32 --height 32 --frames 8 --ocean-patch 60 ";
  const Outcome made = Run(ocean + "--motion-vectors -q -o '" + P("o.png") + "'");
  ASSERT_EQ(made.Exit, 0) << made.Err;
  // Without --metadata only the picture and its motion file are listed.
  EXPECT_EQ(Lines(made.Out), (std::vector<std::string>{P("o.png"), P("o_motion.png")}));
  const Outcome report = Run(ocean + "--blend-report -q");
  ASSERT_EQ(report.Exit, 0) << report.Err;
  const std::vector<std::string> lines = Lines(report.Out);
  ASSERT_EQ(lines.size(), 3u) << report.Out;
  // The offsets 5, 10 and 7 are the lengths of "none ", "crossfade " and "motion ".
  const double none = std::stod(lines[0].substr(5)), cross = std::stod(lines[1].substr(10)),
               motion = std::stod(lines[2].substr(7));
  EXPECT_GT(none, cross);
  EXPECT_GT(motion, 0.0);
  // The motion figure must be under half the cross-fade figure.
  EXPECT_LT(motion, 0.5 * cross) << report.Out;
}

// Options given beside --from win over the file's values.
TEST_F(CliExport, CommandLineOverridesTheSettingsFile) {
  ASSERT_EQ(Run("--width 6 --height 4 --frames 4 --layout grid --metadata -o '" + P("a.png") + "'").Exit, 0);
  // With 4 columns the 4 frames of 6 texels fit in one row 24 wide. The overriding --height 3
  // gives the picture's height.
  const Outcome o = Run("--from '" + P("a.json") + "' --columns 4 --height 3 -o '" + P("b.png") + "'");
  ASSERT_EQ(o.Exit, 0) << o.Err;
  auto b = LoadImage(P("b.png"));
  ASSERT_TRUE(b);
  EXPECT_EQ(b.Value()->Width(), 24);
  EXPECT_EQ(b.Value()->Height(), 3);
}

TEST_F(CliExport, BadSettingsFilesAreRefusedNamingTheKey) {
  const struct {
    const char* content;  // null: no file at all
    int exit;
    const char* mentions;
  } cases[] = {
      {R"({"width": 16, "colour": "#FFFFFF"})", 2, "unknown key \"colour\""},
      {R"({"frames": "8"})", 2, "\"frames\" takes an integer from 1 to 256"},
      {R"({"mode": 3})", 2, "\"mode\""},
      {R"({"radius": 101})", 2, "\"radius\" takes an integer from 1 to 100, not 101"},
      {R"({"strength": 1.5})", 2, "\"strength\""},
      {R"({"layout": "sheet"})", 2, "\"layout\""},
      {R"({"depth": 16})", 2, "--depth 16 needs --mode heightmap"},
      {R"({"width": 16)", 2, "not a settings file"},
      {nullptr, 1, "cannot read the settings file"},
  };
  for (const auto& c : cases) {
    // Each case starts in an empty folder, so no s.json from an earlier case remains. The last
    // case needs the file to be absent.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the tool runs.
    if (c.content != nullptr) std::ofstream(P("s.json")) << c.content;
    const Outcome o = Run("--from '" + P("s.json") + "' -o '" + P("out.png") + "'");
    // Wrong content is a usage error (2). An unreadable file is a runtime failure (1).
    EXPECT_EQ(o.Exit, c.exit) << (c.content ? c.content : "missing");
    EXPECT_NE(o.Err.find(c.mentions), std::string::npos) << o.Err;
    EXPECT_NE(o.Err.find(P("s.json")), std::string::npos) << o.Err;
    EXPECT_EQ(std::count(o.Err.begin(), o.Err.end(), '\n'), 1) << o.Err;
    EXPECT_EQ(o.Out, "");
    EXPECT_FALSE(fs::exists(P("out.png")));
  }
}

// --format exr: the heightmap's heights and the caustics' intensities as
// 32-bit float channel Y, named .exr, in the picture's layout; the caustics
// keep the light of every frame (W x H per frame, up to float rounding).
TEST_F(CliExport, OpenExrPictures) {
  const std::string small = "--width 12 --height 10 --frames 5 --waves 7 --size-min 3 --size-max 11 ";
  // The output name has no extension, so each frame gets _N and .exr.
  const Outcome heights = Run(small + "--mode heightmap --format exr --layout frames -o '" + P("h") + "'");
  ASSERT_EQ(heights.Exit, 0) << heights.Err;
  EXPECT_EQ(Lines(heights.Out),
            (std::vector<std::string>{P("h_0.exr"), P("h_1.exr"), P("h_2.exr"), P("h_3.exr"), P("h_4.exr")}));
  const test::DecodedExr h0 = test::ReadExr(P("h_0.exr"));
  ASSERT_TRUE(h0.Ok) << h0.Error;
  EXPECT_EQ(h0.Width, 12);
  EXPECT_EQ(h0.Height, 10);
  EXPECT_EQ(h0.Channels, std::vector<std::string>{"Y"});
  // Not normalised: the raw sums of the waves' bumps, not 0..1 levels.
  EXPECT_GT(*std::max_element(h0.Samples[0].begin(), h0.Samples[0].end()), 0.0f);

  const Outcome light = Run(small + "--mode caustics --caustic-clip 1.25 --format exr --metadata -o '" + P("c.exr") + "'");
  ASSERT_EQ(light.Exit, 0) << light.Err;
  EXPECT_EQ(Lines(light.Out), (std::vector<std::string>{P("c.exr"), P("c.json")}));
  EXPECT_NE(Slurp(P("c.json")).find("\"format\": \"exr\""), std::string::npos);
  const test::DecodedExr c = test::ReadExr(P("c.exr"));
  ASSERT_TRUE(c.Ok) << c.Error;
  // Five frames of 12 side by side make 60 columns in the strip.
  ASSERT_EQ(c.Width, 60);
  ASSERT_EQ(c.Height, 10);
  ASSERT_EQ(c.Channels, std::vector<std::string>{"Y"});
  bool aboveClip = false;
  for (int f = 0; f < 5; ++f) {
    double sum = 0;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) {
        // f * 12 + x selects the column inside frame f, and y * 60 steps one strip row.
        const float v = c.Samples[0][std::size_t(f * 12 + x + y * 60)];
        sum += v;
        // A sample above the 1.25 clip shows that the EXR holds intensities without clipping.
        if (v > 1.25f) aboveClip = true;
      }
    // Each frame's light must sum to W x H = 12 * 10 = 120.
    EXPECT_NEAR(sum, 120.0, 1e-4) << "frame " << f;
  }
  EXPECT_TRUE(aboveClip) << "unclipped intensities expected";
  // The output name "d" gets .exr because --from brings back the format stored in c.json.
  const Outcome again = Run("--from '" + P("c.json") + "' -o '" + P("d") + "'");
  ASSERT_EQ(again.Exit, 0) << again.Err;
  EXPECT_TRUE(Slurp(P("c.exr")) == Slurp(P("d.exr")));
}

TEST_F(CliExport, CausticsAndFormatUsageErrors) {
  const struct {
    const char* args;
    const char* mentions;
  } cases[] = {
      {"--format exr", "--format exr needs --mode heightmap or --mode caustics"},
      {"--format exr --mode normalmap", "--format exr needs"},
      {"--format exr --mode heightmap --depth 16", "--depth 16 is for PNG"},
      {"--format tiff --mode heightmap", "--format takes png or exr"},
      {"--mode caustics --caustic-depth 0", "--caustic-depth takes a number greater than 0 and at most 1000"},
      {"--mode caustics --caustic-clip -1", "--caustic-clip"},
      {"--mode caustics --caustic-height 0", "--caustic-height"},
      {"--mode caustics --caustic-photons 5", "--caustic-photons takes 1, 2, 3 or 4"},
      {"--mode caustic", "--mode takes heightmap, normalmap, texture, reference or caustics"},
  };
  for (const auto& c : cases) {
    const Outcome o = Run(std::string(c.args) + " -o '" + P("x.png") + "'");
    EXPECT_EQ(o.Exit, 2) << c.args;
    EXPECT_NE(o.Err.find(c.mentions), std::string::npos) << o.Err;
    // A refused run must leave nothing behind, checked through the fixture's Names().
    EXPECT_TRUE(Names().empty()) << c.args;
  }
}

// Settings files that are endless, huge, deep or not text: each is refused
// with its own message and exit status, before anything big is built. The
// tool runs under a watchdog: reading /dev/zero or a pipe to its end would
// never finish, and a deep value built and freed recursively would crash.
TEST_F(CliExport, HostileSettingsFilesAreRefusedWithAClearMessage) {
  // The object counts as the first level and the brackets start at column 9, so the bracket at
  // column 16 is the ninth level, which is the one reported.
  const std::string deep = "{\"zzz\": " + std::string(75000, '[') + std::string(75000, ']') + "}";
  // About 1,000,000 bytes stays under the 1 MiB cap of 1,048,576 bytes. The file is read and
  // parsed whole and then refused for its unknown key, with exit 2 rather than 1.
  std::string manyNumbers = "{\"zzz\": [0";
  while (manyNumbers.size() < 1000000) manyNumbers += ",0";
  manyNumbers += "]}";
  const struct {
    const char* name;
    std::string content;  // written to s.json, unless from is given
    const char* from;     // a path given to --from instead; "FIFO": a pipe with a writer that never stops
    int exit;
    const char* mentions;
  } cases[] = {
      {"deep nesting", deep, nullptr, 2, "nested deeper than 8 levels at line 1, column 16"},
      {"over the cap", "{\"zzz\": \"" + std::string(2 << 20, 'x') + "\"}", nullptr, 1, "larger than 1.0 MiB"},
      {"a million small values", manyNumbers, nullptr, 2, "unknown key \"zzz\""},
      {"/dev/zero", "", "/dev/zero", 1, "larger than 1.0 MiB"},
      {"endless pipe", "", "FIFO", 1, "larger than 1.0 MiB"},
      {"sparse 8 GiB file", "", "SPARSE", 1, "larger than 1.0 MiB"},
      {"NUL inside a key", std::string("{\"wid\0th\": 64}", 15), nullptr, 2, "byte 6 is a NUL byte"},
      {"NUL after the object", std::string("{\"width\": 64}\0{\"width\": 3}", 27), nullptr, 2,
       "byte 14 is a NUL byte"},
      {"UTF-16 with a byte order mark", std::string("\xFF\xFE{\0\"\0w\0\"\0:\0 \0\x31\0}\0", 18), nullptr, 2,
       "UTF-16 text"},
      {"UTF-16 without one", std::string("{\0}\0", 4), nullptr, 2, "UTF-16 text"},
      {"Latin-1 text", "{\"reference\": \"Bild \xE4.png\"}", nullptr, 2, "not UTF-8 text at byte 21"},
      {"a lone continuation byte", "{\"width\": 16}\x80", nullptr, 2, "not UTF-8 text at byte 14"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::string from = P("s.json");
    // Every run is killed after 20 seconds, so a tool that never stops reading fails this test
    // instead of hanging the suite.
    std::string setup = "timeout -s KILL 20 ";
    if (c.from == nullptr) {
      std::ofstream(from, std::ios::binary) << c.content;
    } else if (std::string(c.from) == "FIFO") {
      from = P("pipe.json");
      // The writer ends with SIGPIPE once the tool has closed the pipe.
      setup = "mkfifo '" + from + "' && { yes '[1,' > '" + from + "' 2>/dev/null & } && " + setup;
    } else if (std::string(c.from) == "SPARSE") {
      from = P("sparse.json");
      std::ofstream(from) << "{";
      // std::uintmax_t(8) << 30 is 8 GiB. resize_file leaves the file sparse, so it takes little
      // disk space while still reporting that size.
      fs::resize_file(from, std::uintmax_t(8) << 30);
    } else {
      from = c.from;
    }
    const Outcome o = Run("--from '" + from + "' -o '" + P("out.png") + "'", setup);
    EXPECT_EQ(o.Exit, c.exit) << o.Err;
    EXPECT_NE(o.Err.find(c.mentions), std::string::npos) << o.Err;
    // The message must name the path actually given to --from, including /dev/zero and the pipe.
    EXPECT_NE(o.Err.find(from), std::string::npos) << o.Err;
    EXPECT_EQ(std::count(o.Err.begin(), o.Err.end(), '\n'), 1) << o.Err;
    EXPECT_FALSE(fs::exists(P("out.png")));
  }
}

TEST_F(CliExport, NewUsageErrorsExitWithTwo) {
  const struct {
    const char* args;
    const char* mentions;
  } cases[] = {
      {"--depth 16", "--depth 16 needs --mode heightmap"},
      {"--depth 16 --mode normalmap", "--depth"},
      {"--depth 12 --mode heightmap", "--depth takes 8 or 16"},
      {"--columns 0 --layout grid", "--columns takes an integer from 1 to 256"},
      {"--columns 257", "--columns"},
      {"--normals up", "--normals takes classic, opengl or directx"},
      {"--preview png", "--preview takes none, webp or gif"},
      {"--from ''", "--from"},
      {"--motion-vectors --motion-y sideways", "--motion-y takes up or down"},
      {"--motion-vectors --motion-depth 12", "--motion-depth takes 8 or 16"},
      {"--motion-vectors --motion-depth 8 --format exr --mode heightmap", "--motion-depth 8 is for PNG"},
      {"--preview webp --preview-view lit", "--preview-view lit needs --mode normalmap"},
      {"--preview-view shaded", "--preview-view takes output or lit"},
      {"--preview-tiles 4", "--preview-tiles takes 1, 2 or 3"},
      {"--preview-fps 61", "--preview-fps takes an integer from 1 to 60"},
      {"--gutter 257", "--gutter takes an integer from 0 to 256"},
      {"--lit-color 12345", "--lit-color"},
      {"--frames 9 --layout grid --columns 2 --rows 4", "--columns 2 --rows 4 hold fewer cells than --frames 9"},
      {"--model sea", "--model takes waves or ocean"},
      {"--model ocean --motion-vectors --motion-kind steps", "steps exist only for circular waves"},
      {"--model ocean --blend-report --motion-kind steps", "steps exist only for circular waves"},
      {"--ocean-patch 0", "--ocean-patch takes a number greater than 0 and at most 100000"},
      {"--ocean-alignment 65", "--ocean-alignment takes a number from 0 to 64"},
      {"--ocean-height -1", "--ocean-height"},
  };
  // Every case must exit with 2, point to --help and leave no files.
  for (const auto& c : cases) {
    const Outcome o = Run(std::string(c.args) + " -o '" + P("x.png") + "'");
    EXPECT_EQ(o.Exit, 2) << c.args;
    EXPECT_NE(o.Err.find(c.mentions), std::string::npos) << o.Err;
    EXPECT_NE(o.Err.find("--help"), std::string::npos) << o.Err;
    EXPECT_TRUE(Names().empty()) << c.args;
  }
}

// The ocean's files are the same bytes on any number of threads, in every
// layout and form (strip, grid, frames; 8-bit, 16-bit, OpenEXR; preview;
// fitted motion vectors).
TEST_F(CliExport, OceanIsTheSameOnAnyThreadCount) {
  // The width, 33, is odd, and there are 9 frames.
  const std::string ocean = "--model ocean --width 33 --height 20 --frames 9 ";
  const char* const forms[] = {"--mode texture --preview webp", "--mode normalmap --layout grid --blur gauss --radius 2",
                               "--mode heightmap --depth 16 --layout frames", "--mode heightmap --format exr",
                               "--mode caustics --blur average --radius 12",
                               "--motion-vectors --layout grid --blur gauss --radius 2"};
  for (const char* form : forms) {
    std::vector<std::string> files[2];
    for (int threads : {1, 2}) {
      const std::string stem = P("t" + std::to_string(threads));
      // Only the exr form needs an .exr output name; all others write PNG.
      const std::string name = std::string(form).find("exr") != std::string::npos ? stem + ".exr" : stem + ".png";
      const Outcome o = Run(ocean + form + " --threads " + std::to_string(threads) + " -q -o '" + name + "'");
      ASSERT_EQ(o.Exit, 0) << form << ": " << o.Err;
      // Every line of standard output names a written file. The contents are kept in listing
      // order, so the files of both runs are compared pairwise.
      for (const std::string& path : Lines(o.Out)) files[threads - 1].push_back(Slurp(path));
    }
    ASSERT_FALSE(files[0].empty()) << form;
    ASSERT_EQ(files[0].size(), files[1].size()) << form;
    for (std::size_t i = 0; i < files[0].size(); ++i) EXPECT_TRUE(files[0][i] == files[1][i]) << form << ", file " << i;
  }
}

// The previews beside the grid hold the frames of the picture: the WebP
// exactly, 100 ms each, looping; the GIF as many frames, looping.
TEST_F(CliExport, PreviewsShowEveryFrame) {
  // The frames layout gives numbered PNGs to compare against each frame of the animation.
  const std::string common = "--width 9 --height 7 --frames 6 --waves 5 --size-min 3 --size-max 8 --layout frames ";
  const Outcome webp = Run(common + "--preview webp -o '" + P("w.png") + "'");
  ASSERT_EQ(webp.Exit, 0) << webp.Err;
  EXPECT_EQ(Lines(webp.Out).back(), P("w.webp"));
  const test::DecodedWebp d = test::DecodeWebpAnimation(P("w.webp"));
  ASSERT_TRUE(d.Ok);
  // A loop count of 0 means the WebP animation repeats forever.
  EXPECT_EQ(d.LoopCount, 0);
  ASSERT_EQ(d.Frames.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    // The timestamps run 100, 200, and so on up to 600, which is 100 ms per frame.
    EXPECT_EQ(d.Timestamps[std::size_t(i)], 100 * (i + 1));
    auto frame = LoadImage(P("w_" + std::to_string(i) + ".png"));
    ASSERT_TRUE(frame);
    const TPixmap& want = frame.Value()->Frame(0);
    // The WebP frame's pixels must equal the PNG frame's raw pixel bytes, so the preview loses
    // nothing.
    EXPECT_TRUE(std::equal(want.Data(), want.Data() + want.ByteSize(), d.Frames[std::size_t(i)].begin()))
        << "frame " << i;
  }
  const Outcome gif = Run(common + "--preview gif -o '" + P("g.png") + "'");
  ASSERT_EQ(gif.Exit, 0) << gif.Err;
  const test::DecodedGif g = test::DecodeGif(P("g.gif"));
  ASSERT_TRUE(g.Ok);
  EXPECT_EQ(g.Frames, 6);
  EXPECT_TRUE(g.LoopsForever);
  // GIF delays are in hundredths of a second, so 10 is the same 100 ms per frame.
  EXPECT_EQ(g.Delays, std::vector<int>(6, 10));
}

}  // namespace
}  // namespace vundral
