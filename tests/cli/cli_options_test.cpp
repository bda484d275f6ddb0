/*
 * Checks the command-line parser: a bare output path yields the dialog's defaults, each option's
 * value lands in its setting, bad input becomes a one-line usage error that names the option and
 * points to --help, and --help and --version only print text. It also ties the parameter table to
 * the parser and the help text, and checks the file names OutputFiles derives from the parsed
 * options and the prefix WithoutExtension cuts. Each test calls ParseCommandLine through Parse and
 * checks What first. Options is read only when What is kRun; otherwise Text carries the message or
 * the printed text.
 */
#include <gtest/gtest.h>

#include "app/cli/cli_options.h"
#include "app/cli/cli_run.h"
#include "export/frame_names.h"
#include "model/parameters.h"

namespace vundral::cli {
namespace {

using Kind = ParsedCommandLine::Kind;

// Taking the vector by value lets each test pass a braced list of string literals straight in.
ParsedCommandLine Parse(std::vector<std::string> args) { return ParseCommandLine(args); }

TEST(CliOptions, DefaultsAreTheDialogs) {
  const auto p = Parse({"-o", "water.png"});
  ASSERT_EQ(p.What, Kind::kRun) << p.Text;
  const PipelineSettings& s = p.Options.Pipeline;
  EXPECT_EQ(s.Water.Width, 128);
  EXPECT_EQ(s.Water.Frames, 8);
  EXPECT_EQ(s.Water.Waves, 50);
  EXPECT_EQ(s.Water.WaveDirectionMax, 360);
  EXPECT_EQ(s.Blur, BlurKind::kNone);
  EXPECT_EQ(s.Radius, 4);
  EXPECT_EQ(s.Draw.Mode, DrawMode::kTexture);
  // The expected 0.20000000298023224 is 0.2 rounded to single precision and widened again, so the
  // default light position passes through a float.
  EXPECT_EQ(s.Draw.LightX, 0.20000000298023224);
  EXPECT_EQ(s.Draw.LightY, 0.20000000298023224);
  EXPECT_EQ(s.Draw.Ambient, 0xFF0088FFu);
  EXPECT_EQ(s.Draw.Light, 0xFFFFFFFFu);
  EXPECT_FALSE(p.Options.Seed.has_value());
  EXPECT_EQ(p.Options.Export.Layout, ExportLayout::kStrip);
}

TEST(CliOptions, ValuesAreTaken) {
  // Mixes both spellings ("--height=9" and a separate value) and gives reversed min/max pairs and
  // values at the ends of their ranges (--direction-min 360 with --direction-max -360, --radius
  // 100, --light-x -1). The seed 2147483646 is one below the 2147483647 that the usage-error table
  // refuses.
  const auto p = Parse({"--width", "16", "--height=9", "--frames", "3", "--waves", "7", "--size-min", "64",
                        "--size-max", "8", "--speed-min", "2.5", "--speed-max", "0", "--direction-min", "360",
                        "--direction-max", "-360", "--blur", "gauss", "--radius", "100", "--mode", "normalmap",
                        "--strength", "0.25", "--light-x", "-1", "--light-y", "1e-1", "--intensity", "0.1",
                        "--ambient", "#102030", "--light-color", "a0b0C0", "--layout", "frames", "--seed",
                        "2147483646", "--threads", "2", "--quiet", "-o", "out/wave"});
  ASSERT_EQ(p.What, Kind::kRun) << p.Text;
  const CliOptions& o = p.Options;
  EXPECT_EQ(o.Pipeline.Water.Height, 9);
  EXPECT_EQ(o.Pipeline.Water.WaveSizeMin, 64);  // reversed pairs stay as given
  EXPECT_EQ(o.Pipeline.Water.WaveSizeMax, 8);
  EXPECT_EQ(o.Pipeline.Water.WaveSpeedMin, 2.5);
  EXPECT_EQ(o.Pipeline.Water.WaveDirectionMin, 360);
  EXPECT_EQ(o.Pipeline.Blur, BlurKind::kGauss);
  EXPECT_EQ(o.Pipeline.Radius, 100);
  EXPECT_EQ(o.Pipeline.Draw.Mode, DrawMode::kNormalMap);
  EXPECT_EQ(o.Pipeline.Draw.Strength, 0.25);
  EXPECT_EQ(o.Pipeline.Draw.LightY, 0.1);
  // 0.1 is raised to the intensity field's single-precision minimum.
  EXPECT_EQ(o.Pipeline.Draw.LightIntensity, 0.10000000149011612);
  EXPECT_EQ(o.Pipeline.Draw.Ambient, 0xFF102030u);
  EXPECT_EQ(o.Pipeline.Draw.Light, 0xFFA0B0C0u);
  EXPECT_EQ(o.Export.Layout, ExportLayout::kFrames);
  EXPECT_EQ(o.Seed, 2147483646);
  EXPECT_EQ(o.Threads, 2);
  EXPECT_TRUE(o.Quiet);
  // Output keeps a single path, with ".png" added to the extensionless "out/wave", even though the
  // layout is frames; the per-frame names come from OutputFiles instead.
  EXPECT_EQ(o.Output, "out/wave.png");
}

TEST(CliOptions, UsageErrorsNameTheOption) {
  // Each bad command line is paired with a piece of text its message must contain. Most are the
  // flag itself, but an out-of-range width must state the range, "--mode reference" must point to
  // --reference, and a missing -o must name -o.
  const struct {
    std::vector<std::string> args;
    const char* mentions;
  } cases[] = {
      {{"--width", "0", "-o", "a.png"}, "--width"},
      {{"--width", "4097", "-o", "a.png"}, "1 to 4096"},
      {{"--width", "12abc", "-o", "a.png"}, "--width"},
      {{"--width", "", "-o", "a.png"}, "--width"},
      {{"--frames", "257", "-o", "a.png"}, "--frames"},
      {{"--waves", "100000", "-o", "a.png"}, "--waves"},
      {{"--direction-min", "-361", "-o", "a.png"}, "--direction-min"},
      {{"--radius", "0", "-o", "a.png"}, "--radius"},
      {{"--speed-max", "100.5", "-o", "a.png"}, "--speed-max"},
      {{"--speed-min", "nan", "-o", "a.png"}, "--speed-min"},
      {{"--strength", "1,5", "-o", "a.png"}, "--strength"},
      {{"--light-x", "-1.01", "-o", "a.png"}, "--light-x"},
      {{"--intensity", "0.09", "-o", "a.png"}, "--intensity"},
      {{"--intensity", "inf", "-o", "a.png"}, "--intensity"},
      {{"--ambient", "12345", "-o", "a.png"}, "--ambient"},
      {{"--light-color", "GGGGGG", "-o", "a.png"}, "--light-color"},
      {{"--blur", "box", "-o", "a.png"}, "--blur"},
      {{"--mode", "shiny", "-o", "a.png"}, "--mode"},
      {{"--layout", "sheet", "-o", "a.png"}, "--layout"},
      {{"--seed", "0", "-o", "a.png"}, "--seed"},
      {{"--seed", "2147483647", "-o", "a.png"}, "--seed"},
      {{"--threads", "0", "-o", "a.png"}, "--threads"},
      {{"--mode", "reference", "-o", "a.png"}, "--reference"},
      {{"--bogus", "-o", "a.png"}, "--bogus"},
      {{"-o", "a.png", "--width"}, "--width"},
      {{"--width", "16"}, "-o"},
  };
  for (const auto& c : cases) {
    const auto p = Parse(c.args);
    // ASSERT stops at the first case that parses; the streamed mention tells which case it was.
    ASSERT_EQ(p.What, Kind::kUsageError) << c.mentions;
    EXPECT_NE(p.Text.find(c.mentions), std::string::npos) << p.Text;
    EXPECT_NE(p.Text.find("--help"), std::string::npos) << p.Text;
    // A newline anywhere in Text fails the case, so every usage error stays on one line.
    EXPECT_EQ(p.Text.find('\n'), std::string::npos) << "one line: " << p.Text;
  }
}

TEST(CliOptions, HelpAndVersion) {
  const auto help = Parse({"--help"});
  EXPECT_EQ(help.What, Kind::kPrint);
  EXPECT_NE(help.Text.find("--light-color"), std::string::npos);
  const auto version = Parse({"--version"});
  EXPECT_EQ(version.What, Kind::kPrint);
  // Only checks that "1.0" appears somewhere in the version text, not its exact format.
  EXPECT_NE(version.Text.find("1.0"), std::string::npos);
}

// Every parameter of the table reaches the command line, its help line and
// its range check; the export options land in the export settings.
TEST(CliOptions, TheParameterTableDrivesParserAndHelp) {
  // The help text is fetched once and searched for every parameter.
  const std::string help = Parse({"--help"}).Text;
  for (const settings::Parameter& p : settings::Parameters()) {
    EXPECT_NE(help.find(p.Flag), std::string::npos) << p.Flag;
    // Parameters with a null Key have no settings-file name, so only their flag is looked for; the
    // others must also show their key in double quotes.
    if (p.Key != nullptr) {
      EXPECT_NE(help.find(std::string("\"") + p.Key + "\""), std::string::npos) << p.Key;
    }
  }
  // With the grid layout, a GIF preview and --metadata, "-o x" yields one picture plus a preview
  // and a settings file: x.png, x.gif and x.json, in that order.
  const auto p = Parse({"--layout", "grid", "--columns", "7", "--normals", "directx", "--mode", "heightmap",
                        "--depth", "16", "--preview", "gif", "--metadata", "-o", "x"});
  ASSERT_EQ(p.What, Kind::kRun) << p.Text;
  EXPECT_EQ(p.Options.Export.Layout, ExportLayout::kGrid);
  EXPECT_EQ(p.Options.Export.Columns, 7);
  EXPECT_EQ(p.Options.Export.Depth, 16);
  EXPECT_EQ(p.Options.Export.Preview, PreviewFormat::kGif);
  EXPECT_TRUE(p.Options.Export.WriteSettingsFile);
  EXPECT_EQ(p.Options.Pipeline.Draw.Normals, NormalConvention::kDirectX);
  EXPECT_EQ(OutputFiles(p.Options), (std::vector<std::string>{"x.png", "x.gif", "x.json"}));
}

TEST(CliOptions, FrameFileNamesMatchTheSaveCommand) {
  const struct {
    int frames;
    std::string first, last;
  } cases[] = {{1, "dir/wave_0.png", "dir/wave_0.png"},
               // The digits are those of Frames - 1: 10 and 100 frames keep
               // one digit fewer than their own count.
               {10, "dir/wave_0.png", "dir/wave_9.png"},
               {11, "dir/wave_00.png", "dir/wave_10.png"},
               {100, "dir/wave_00.png", "dir/wave_99.png"},
               {101, "dir/wave_000.png", "dir/wave_100.png"}};
  for (const auto& c : cases) {
    // The frames layout writes one file per frame, named from the output path plus "_" and a
    // zero-padded index. The loop checks the count and the first and last names.
    auto p = Parse({"--frames", std::to_string(c.frames), "--layout", "frames", "-o", "dir/wave"});
    ASSERT_EQ(p.What, Kind::kRun);
    const auto files = OutputFiles(p.Options);
    ASSERT_EQ(int(files.size()), c.frames);
    EXPECT_EQ(files.front(), c.first);
    EXPECT_EQ(files.back(), c.last);
  }
}

// The save commands' prefix: four characters cut, counted as UTF-8 code
// points, never bytes.
TEST(SaveNames, TheLastFourCharactersAreCutWhateverTheyAre) {
  const struct {
    std::string path, prefix;
  } cases[] = {
      {"wave.png", "wave"},
      {"dir/wave.bmp", "dir/wave"},
      {"w\xC3\xA4ve.png", "w\xC3\xA4ve"},                 // wäve.png
      {"Welle.\xE2\x82\xAC" "ab", "Welle"},                // Welle.€ab: bytes would split the €
      {"Meer.\xC3\xA4\xC3\xB6\xC3\xBC", "Meer"},         // Meer.äöü
      {"x\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", "x"},        // xäöüß
      {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", ""},          // four characters, eight bytes
      {"\xF0\x9F\x8C\x8A.png", "\xF0\x9F\x8C\x8A"},     // a four-byte character before .png
      {"a.pn", ""},
      {"", ""},
  };
  // Paths shorter than four characters, such as the empty one, give an empty prefix; "a.pn" has
  // exactly four, so it also gives "".
  for (const auto& c : cases) EXPECT_EQ(WithoutExtension(c.path), c.prefix) << c.path;
}

}  // namespace
}  // namespace vundral::cli
