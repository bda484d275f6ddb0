// Settings files: the round trip through JSON and the refusal of bad files.
#include <gtest/gtest.h>

#include <set>

#include "settings/parameters.h"
#include "settings/settings_file.h"
#include "test_files.h"

namespace vundral::settings {
namespace {

using Kind = SettingsProblem::Kind;

TextureSettings Unusual() {
  TextureSettings s;
  s.Pipeline.Water = WaterParameters{17, 9, 5, 321, 64, 3, 2.5, 0.1, -360, 45};
  s.Pipeline.Blur = BlurKind::kAverage;
  s.Pipeline.Radius = 100;
  s.Pipeline.Draw = DrawSettings{DrawMode::kNormalMap, 0.3, -1.0, 0.1, double(0.1f), 0xFF010203u, 0xFFA0B0C0u,
                                 NormalConvention::kDirectX};
  s.Pipeline.Draw.CausticDepth = 0.1;
  s.Pipeline.Draw.CausticHeight = 9876.75;
  s.Pipeline.Draw.CausticClip = 1e-9;
  s.Pipeline.Draw.CausticPhotons = 3;
  s.ReferencePath = "pictures/Bild ä.png";
  s.Seed = 2147483646;
  s.Export.Layout = ExportLayout::kGrid;
  s.Export.Columns = 2;
  s.Export.Depth = 16;
  s.Export.Format = PictureFormat::kExr;
  return s;
}

void ExpectEqual(const TextureSettings& a, const TextureSettings& b) {
  for (const Parameter& p : Parameters())
    if (p.Key != nullptr) {
      EXPECT_EQ(p.Get(a), p.Get(b)) << p.Key;
    }
}

TEST(SettingsFile, RoundTripKeepsEveryValueExactly) {
  const TextureSettings written = Unusual();
  TextureSettings read;
  ASSERT_FALSE(ReadSettingsText(SettingsText(written), read));
  ExpectEqual(read, written);
  EXPECT_EQ(read.Pipeline.Draw, written.Pipeline.Draw);
  EXPECT_EQ(read.Pipeline.Water.WaveSpeedMax, 0.1);
  EXPECT_EQ(read.Seed, 2147483646);
}

TEST(SettingsFile, DefaultsWriteTheInitialSeedAndTheSheet) {
  const std::string text = SettingsText(TextureSettings{});
  for (const char* expected : {"\"seed\": 4660", "\"program\": \"Vundral\"", "\"ambient\": \"#0088FF\"",
                               "\"frame_width\": 128", "\"frame_count\": 8", "\"columns\": 8", "\"rows\": 1",
                               "\"frames_per_second\": 10", "\"normals\": \"classic\"", "\"depth\": 8"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
}

TEST(SettingsFile, KeysLeftOutKeepTheirValues) {
  TextureSettings s = Unusual();
  ASSERT_FALSE(ReadSettingsText(R"({"width": 33, "columns": 0, "sheet": {"rows": 99}})", s));
  EXPECT_EQ(s.Pipeline.Water.Width, 33);
  EXPECT_EQ(s.Export.Columns, 0);  // automatic
  EXPECT_EQ(s.Pipeline.Water.Height, 9);
  EXPECT_EQ(s.Pipeline.Draw.Normals, NormalConvention::kDirectX);
}

TEST(SettingsFile, BadFilesNameTheKeyAndChangeNothing) {
  const struct {
    const char* text;
    Kind kind;
    const char* key;
    const char* mentions;
  } cases[] = {
      {R"({"widht": 3})", Kind::kUnknownKey, "widht", "unknown key \"widht\""},
      {R"({"threads": 2})", Kind::kUnknownKey, "threads", "threads"},
      {R"({"width": "3"})", Kind::kWrongType, "width", "\"width\" takes an integer from 1 to 4096, not \"3\""},
      {R"({"width": 3.0})", Kind::kWrongType, "width", "3.0"},
      {R"({"strength": "0.5"})", Kind::kWrongType, "strength", "a number from 0 to 1"},
      {R"({"ambient": 255})", Kind::kWrongType, "ambient", "\"ambient\""},
      {R"({"seed": null})", Kind::kWrongType, "seed", "\"seed\""},
      {R"({"program": 1})", Kind::kWrongType, "program", "\"program\""},
      {R"({"sheet": []})", Kind::kWrongType, "sheet", "\"sheet\""},
      {R"({"width": 0})", Kind::kOutOfRange, "width", "not 0"},
      {R"({"width": 18446744073709551615})", Kind::kOutOfRange, "width", "\"width\""},
      {R"({"frames": 257})", Kind::kOutOfRange, "frames", "from 1 to 256"},
      {R"({"columns": 257})", Kind::kOutOfRange, "columns", "from 0 to 256"},
      {R"({"columns": -1})", Kind::kOutOfRange, "columns", "\"columns\""},
      {R"({"depth": 12})", Kind::kOutOfRange, "depth", "8 or 16"},
      {R"({"caustic_depth": 0})", Kind::kOutOfRange, "caustic_depth", "greater than 0 and at most 1000"},
      {R"({"caustic_clip": -1.0})", Kind::kOutOfRange, "caustic_clip", "\"caustic_clip\""},
      {R"({"caustic_photons": 5})", Kind::kOutOfRange, "caustic_photons", "1, 2, 3 or 4"},
      {R"({"format": "tiff"})", Kind::kOutOfRange, "format", "png or exr"},
      {R"({"intensity": 0.09})", Kind::kOutOfRange, "intensity", "from 0.1 to 20"},
      {R"({"seed": 0})", Kind::kOutOfRange, "seed", "\"seed\""},
      {R"({"seed": 2147483647})", Kind::kOutOfRange, "seed", "\"seed\""},
      {R"({"mode": "shiny"})", Kind::kOutOfRange, "mode", "heightmap, normalmap, texture, reference or caustics"},
      {R"({"normals": "OpenGL"})", Kind::kOutOfRange, "normals", "classic, opengl or directx"},
      {R"({"ambient": "0088FF"})", Kind::kOutOfRange, "ambient", "#RRGGBB"},
      {R"({"light_color": "#GG0000"})", Kind::kOutOfRange, "light_color", "\"light_color\""},
      {R"({"width": 16,})", Kind::kNotJson, "", "line 1"},
      {"", Kind::kNotJson, "", "not a settings file"},
      {R"({"speed_min": 1e309})", Kind::kNotJson, "", "number overflow"},  // found by fuzz_settings_file
      {"[1, 2]", Kind::kNotAnObject, "", "not one object"},
  };
  for (const auto& c : cases) {
    TextureSettings s = Unusual();
    const auto problem = ReadSettingsText(c.text, s);
    ASSERT_TRUE(problem) << c.text;
    EXPECT_EQ(problem->What, c.kind) << c.text;
    EXPECT_EQ(problem->Key, c.key) << c.text;
    const std::string text = EnglishText(*problem, "a.json");
    EXPECT_NE(text.find(c.mentions), std::string::npos) << text;
    EXPECT_EQ(text.rfind("a.json", 0), 0u) << text;
    ExpectEqual(s, Unusual());
  }
  // A value before the bad key is not taken either.
  TextureSettings s = Unusual();
  ASSERT_TRUE(ReadSettingsText(R"({"height": 100, "width": 0})", s));
  EXPECT_EQ(s.Pipeline.Water.Height, 9);
}

TEST(SettingsFile, MissingFileIsUnreadable) {
  test::TempDir dir;
  TextureSettings s;
  const auto missing = ReadSettingsFile(dir.File("none.json"), s);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->What, Kind::kUnreadable);
  const auto folder = ReadSettingsFile(dir.Path().string(), s);
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->What, Kind::kUnreadable);
  ASSERT_TRUE(WriteSettingsFile(dir.File("s.json"), Unusual()));
  ASSERT_FALSE(ReadSettingsFile(dir.File("s.json"), s));
  ExpectEqual(s, Unusual());
}

// Every parameter appears once by flag and once by key, and the table's
// command-line reader takes its own default back.
TEST(ParameterTable, FlagsAndKeysAreUnique) {
  std::set<std::string> flags, keys;
  for (const Parameter& p : Parameters()) {
    EXPECT_TRUE(flags.insert(p.Flag).second) << p.Flag;
    if (p.Key != nullptr) {
      EXPECT_TRUE(keys.insert(p.Key).second) << p.Key;
      EXPECT_EQ(FindByKey(p.Key), &p);
    }
    EXPECT_EQ(FindByFlag(p.Flag), &p);
    const TextureSettings defaults;
    if (p.Kind == ValueKind::kSwitch || p.Kind == ValueKind::kFileName) continue;
    EXPECT_TRUE(InRange(p, p.Get(defaults), true)) << p.Flag;
  }
}

}  // namespace
}  // namespace vundral::settings
