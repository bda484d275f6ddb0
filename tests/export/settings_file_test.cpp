// Settings files: the round trip through JSON and the refusal of bad files.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "app/cli/error_text.h"
#include "model/parameters.h"
#include "export/settings_file.h"
#include "test_files.h"

namespace vundral::settings {
namespace {


// Every value differs from the defaults, and many sit at range edges: the seed is one below the
// refused 2147483647, the angle is -360, and the clip is 1e-9. This catches writers that skip
// default-looking values or round numbers.
TextureSettings Unusual() {
  TextureSettings s;
  s.Pipeline.Water = WaterParameters{17, 9, 5, 321, 64, 3, 2.5, 0.1, -360, 45};
  s.Pipeline.Blur = BlurKind::kAverage;
  s.Pipeline.Radius = 100;
  // double(0.1f) is the float nearest 0.1 widened to double; its digits must survive the text
  // round trip exactly.
  s.Pipeline.Draw = DrawSettings{DrawMode::kNormalMap, 0.3, -1.0, 0.1, double(0.1f), 0xFF010203u, 0xFFA0B0C0u,
                                 NormalConvention::kDirectX};
  s.Pipeline.Draw.CausticDepth = 0.1;
  s.Pipeline.Draw.CausticHeight = 9876.75;
  s.Pipeline.Draw.CausticClip = 1e-9;
  s.Pipeline.Draw.CausticPhotons = 3;
  // A space and a non-ASCII letter in the path test the encoding of strings.
  s.ReferencePath = "pictures/Bild ä.png";
  s.Seed = 2147483646;
  s.Export.Layout = ExportLayout::kGrid;
  s.Export.Columns = 2;
  s.Export.Depth = 16;
  s.Export.Format = PictureFormat::kExr;
  s.Export.MotionVectors = true;
  s.Export.MotionYAxis = MotionY::kDown;
  s.Export.MotionDepth = 8;
  s.Export.Rows = 3;
  s.Export.Gutter = 256;
  s.Export.Preview = PreviewFormat::kGif;
  s.Export.PreviewShows = PreviewView::kLit;
  s.Export.LitX = -0.75;
  s.Export.LitY = 1.0;
  s.Export.LitColor = 0xFF0A0B0Cu;
  s.Export.PreviewTiles = 3;
  s.Export.PreviewFps = 60;
  return s;
}

// Compares every parameter that has a file key through the table's getter. Entries without a key
// are not in the file and are skipped.
void ExpectEqual(const TextureSettings& a, const TextureSettings& b) {
  for (const Parameter& p : Parameters())
    if (p.Key != nullptr) {
      EXPECT_EQ(p.Get(a), p.Get(b)) << p.Key;
    }
}

TEST(SettingsFile, RoundTripKeepsEveryValueExactly) {
  const TextureSettings written = Unusual();
  TextureSettings read;
  // Reading into a default TextureSettings means any value that is not written comes back as the
  // default and fails the comparison.
  ASSERT_TRUE(ReadSettingsText(SettingsText(written), read));
  ExpectEqual(read, written);
  // Whole-struct comparisons also catch fields that the parameter table does not list.
  EXPECT_EQ(read.Pipeline.Draw, written.Pipeline.Draw);
  EXPECT_EQ(read.Export, written.Export);
  EXPECT_EQ(read.Pipeline.Water.WaveSpeedMax, 0.1);
  EXPECT_EQ(read.Seed, 2147483646);
}

TEST(SettingsFile, DefaultsWriteTheInitialSeedAndTheSheet) {
  const std::string text = SettingsText(TextureSettings{});
  // The substrings pin the writer's "key": value spacing as well as the default values.
  for (const char* expected : {"\"seed\": 4660", "\"program\": \"Vundral\"", "\"ambient\": \"#0088FF\"",
                               "\"frame_width\": 128", "\"frame_count\": 8", "\"columns\": 8", "\"rows\": 1",
                               "\"frames_per_second\": 10", "\"normals\": \"classic\"", "\"depth\": 8"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
}

// Where a shader finds a frame: the gutter, the cell pitch and frame 0's
// rectangle in texels and in UV of the whole picture; a 17 x 9 frame in a
// 2 x 3 grid with a gutter of 4 is 25 x 17 cells on a 50 x 51 picture.
TEST(SettingsFile, SheetRecordsTheGutterAndTheFramesRectangle) {
  // Only 5 frames fill the 2 × 3 grid, so one cell stays empty and the grid size still comes from
  // columns × rows.
  TextureSettings s;
  s.Pipeline.Water.Width = 17;
  s.Pipeline.Water.Height = 9;
  s.Pipeline.Water.Frames = 5;
  s.Export.Layout = ExportLayout::kGrid;
  s.Export.Columns = 2;
  s.Export.Rows = 3;
  s.Export.Gutter = 4;
  s.Export.PreviewFps = 24;
  const std::string text = SettingsText(s);
  // Searching from the "sheet" key onwards keeps matches inside the sheet object, not in top-level
  // keys of the same name.
  const auto sheet = text.substr(text.find("\"sheet\""));
  // The cell is 17 + 2·4 = 25 by 9 + 2·4 = 17, on a 50 × 51 picture. Frame 0 starts at the gutter
  // (4, 4), giving UV 4/50 = 0.08, 4/51 ≈ 0.0784, 17/50 = 0.34 and 9/51 ≈ 0.176. The newlines and
  // indents pin the pretty-printing.
  for (const char* expected :
       {"\"columns\": 2", "\"rows\": 3", "\"gutter\": 4", "\"frames_per_second\": 24",
        "\"cell_pitch_texels\": [\n      25,\n      17\n    ]", "\"frame_rect_texels\": [\n      4,\n      4,\n      17,\n      9\n    ]",
        "\"cell_pitch_uv\": [\n      0.5,\n      0.3333333333333333\n    ]",
        "\"frame_rect_uv\": [\n      0.08,\n      0.0784313725490196,\n      0.34,\n      0.17647058823529413\n    ]"})
    EXPECT_NE(sheet.find(expected), std::string::npos) << expected << " in\n" << sheet;
  // Single frames are written without a gutter, and the file says so.
  s.Export.Layout = ExportLayout::kFrames;
  // The same settings with the single-frame layout must contain both gutters.
  const std::string frames = SettingsText(s);
  EXPECT_NE(frames.find("\"gutter\": 0"), std::string::npos) << frames;
  EXPECT_NE(frames.find("\"gutter\": 4"), std::string::npos) << "the chosen gutter is kept for --from";
}

// Motion vectors are on where the file has their object, which carries the
// scale S given to the writer; off and absent otherwise, so that a file
// without them reads as before.
TEST(SettingsFile, MotionVectorsObject) {
  TextureSettings on;
  on.Pipeline.Water.Width = 200;
  on.Pipeline.Water.Height = 50;
  on.Export.MotionVectors = true;
  // The second argument is the scale S = 2.5 texels per frame; as UV it is 2.5/200 = 0.0125 across
  // and 2.5/50 = 0.05 down.
  const std::string text = SettingsText(on, 2.5);
  for (const char* expected : {"\"motion_vectors\": {", "\"scale_texels_per_frame\": 2.5", "0.0125", "0.05",
                               "\"y\": \"up\"", "\"depth\": 16"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  // With motion vectors off, no key containing "motion" is written.
  EXPECT_EQ(SettingsText(TextureSettings{}).find("motion"), std::string::npos);
  TextureSettings read;
  ASSERT_TRUE(ReadSettingsText(text, read));
  EXPECT_EQ(read.Export, on.Export);
  // read = TextureSettings{} resets the target before reading. An empty object is enough to turn
  // motion vectors on, with the default depth 16.
  ASSERT_TRUE(ReadSettingsText(R"({"motion_vectors": {}})", read = TextureSettings{}));
  EXPECT_TRUE(read.Export.MotionVectors);
  EXPECT_EQ(read.Export.MotionDepth, 16);
}

// The kind of motion vectors is a parameter of their object; the
// normal-map mode records the steepest slope and the normals' scale
// k = strength / (sqrt 2 * D), read back without a meaning.
TEST(SettingsFile, MotionKindAndNormalMapScale) {
  TextureSettings steps;
  steps.Export.MotionVectors = true;
  steps.Export.MotionVectorKind = MotionKind::kSteps;
  // The scale here only shows that the kind is written next to it.
  const std::string text = SettingsText(steps, 3.0);
  EXPECT_NE(text.find("\"kind\": \"steps\""), std::string::npos) << text;
  TextureSettings read;
  ASSERT_TRUE(ReadSettingsText(text, read));
  EXPECT_EQ(read.Export.MotionVectorKind, MotionKind::kSteps);
  ASSERT_TRUE(ReadSettingsText(R"({"motion_vectors": {}})", read = TextureSettings{}));
  // An object without "kind" reads as the fit kind.
  EXPECT_EQ(read.Export.MotionVectorKind, MotionKind::kFit);
  // An unknown kind name is refused.
  EXPECT_FALSE(ReadSettingsText(R"({"motion_vectors": {"kind": "velocity"}})", read));

  TextureSettings normals;
  normals.Pipeline.Draw.Mode = DrawMode::kNormalMap;
  normals.Pipeline.Draw.Strength = 1.0;
  // The third argument is the steepest slope D = 0.5. With strength 1, k = 1 / (√2 · 0.5) ≈
  // 1.41421356.
  const std::string withScale = SettingsText(normals, 0.0, 0.5);
  EXPECT_NE(withScale.find("\"normal_map\": {"), std::string::npos) << withScale;
  EXPECT_NE(withScale.find("\"steepest_slope\": 0.5"), std::string::npos) << withScale;
  // 1 / (sqrt 2 * 0.5) = sqrt 2
  EXPECT_NE(withScale.find("\"scale\": 1.41421356237309"), std::string::npos) << withScale;
  ASSERT_TRUE(ReadSettingsText(withScale, read = TextureSettings{}));
  // The recorded slope and scale change nothing in the draw settings read back.
  EXPECT_EQ(read.Pipeline.Draw, normals.Pipeline.Draw);
  // Outside the normal-map mode the object is not written, even when a slope is given.
  EXPECT_EQ(SettingsText(TextureSettings{}, 0.0, 0.5).find("normal_map"), std::string::npos);
}

// The ocean's model and object are written for the ocean only (a waves
// file stays as it was), read back exactly, and checked like every key.
TEST(SettingsFile, OceanModelAndObject) {
  TextureSettings ocean = Unusual();
  ocean.Export.MotionVectors = false;  // their values are written with them only
  ocean.Export.MotionYAxis = MotionY::kUp;
  ocean.Export.MotionDepth = 16;
  ocean.Pipeline.Model = WaterModel::kOcean;
  // Extremes again: a tiny patch, -359.75 degrees, 0, 1e-7 and large values.
  ocean.Pipeline.Ocean = OceanParameters{0.125, 99.5, -359.75, 0.0, 1e-7, 100000.0, 1000.0};
  const std::string text = SettingsText(ocean);
  for (const char* expected : {"\"model\": \"ocean\"", "\"ocean\": {", "\"patch\": 0.125", "\"wind_direction\": -359.75",
                               "\"cutoff\": 1000"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  TextureSettings read;
  ASSERT_TRUE(ReadSettingsText(text, read));
  EXPECT_EQ(read.Pipeline.Model, WaterModel::kOcean);
  EXPECT_EQ(read.Pipeline.Ocean, ocean.Pipeline.Ocean);
  // Switching the model to ocean does not drop the waves parameters from the file.
  EXPECT_EQ(read.Pipeline.Water, ocean.Pipeline.Water) << "the waves' values are kept";
  ExpectEqual(read, ocean);

  const std::string waves = SettingsText(TextureSettings{});
  // A default file mentions neither the model nor the ocean.
  EXPECT_EQ(waves.find("model"), std::string::npos);
  EXPECT_EQ(waves.find("ocean"), std::string::npos);
  // An ocean object is still read and applied when the model is waves.
  ASSERT_TRUE(ReadSettingsText(R"({"model": "waves", "ocean": {"wind": 3}})", read = TextureSettings{}));
  EXPECT_EQ(read.Pipeline.Model, WaterModel::kWaves);
  EXPECT_EQ(read.Pipeline.Ocean.Wind, 3.0);

  const struct {
    const char* text;
    ErrorCode kind;
  } bad[] = {
      {R"({"model": "sea"})", ErrorCode::kSettingsOutOfRange},
      {R"({"ocean": {"patch": 0}})", ErrorCode::kSettingsOutOfRange},
      {R"({"ocean": {"alignment": 64.5}})", ErrorCode::kSettingsOutOfRange},
      {R"({"ocean": {"depth": 3}})", ErrorCode::kSettingsUnknownKey},
      {R"({"ocean": {"wind": "fresh"}})", ErrorCode::kSettingsWrongType},
      {R"({"ocean": 3})", ErrorCode::kSettingsWrongType},
  };
  for (const auto& c : bad) {
    TextureSettings untouched;
    const Status s = ReadSettingsText(c.text, untouched);
    EXPECT_EQ(s.Code(), c.kind) << c.text;
    // Each failed read must leave the ocean parameters at their defaults.
    EXPECT_EQ(untouched.Pipeline.Ocean, OceanParameters{}) << c.text;
  }
}

TEST(SettingsFile, KeysLeftOutKeepTheirValues) {
  TextureSettings s = Unusual();
  // Only the keys present change; a nested "sheet" object is accepted alongside the flat keys.
  ASSERT_TRUE(ReadSettingsText(R"({"width": 33, "columns": 0, "sheet": {"rows": 99}})", s));
  EXPECT_EQ(s.Pipeline.Water.Width, 33);
  EXPECT_EQ(s.Export.Columns, 0);  // automatic
  EXPECT_EQ(s.Pipeline.Water.Height, 9);
  EXPECT_EQ(s.Pipeline.Draw.Normals, NormalConvention::kDirectX);
}

TEST(SettingsFile, BadFilesNameTheKeyAndChangeNothing) {
  const struct {
    const char* text;
    ErrorCode kind;
    const char* key;
    const char* mentions;
  } cases[] = {
      {R"({"widht": 3})", ErrorCode::kSettingsUnknownKey, "widht", "unknown key \"widht\""},
      {R"({"threads": 2})", ErrorCode::kSettingsUnknownKey, "threads", "threads"},
      {R"({"width": "3"})", ErrorCode::kSettingsWrongType, "width", "\"width\" takes an integer from 1 to 4096, not \"3\""},
      {R"({"width": 3.0})", ErrorCode::kSettingsWrongType, "width", "3.0"},
      {R"({"strength": "0.5"})", ErrorCode::kSettingsWrongType, "strength", "a number from 0 to 1"},
      {R"({"ambient": 255})", ErrorCode::kSettingsWrongType, "ambient", "\"ambient\""},
      {R"({"seed": null})", ErrorCode::kSettingsWrongType, "seed", "\"seed\""},
      {R"({"program": 1})", ErrorCode::kSettingsWrongType, "program", "\"program\""},
      {R"({"sheet": []})", ErrorCode::kSettingsWrongType, "sheet", "\"sheet\" takes an object, not []"},
      {R"({"width": [1, [2]]})", ErrorCode::kSettingsWrongType, "width", "not [...]"},
      {R"({"motion_vectors": true})", ErrorCode::kSettingsWrongType, "motion_vectors", "takes an object, not true"},
      {R"({"motion_vectors": {"y": "sideways"}})", ErrorCode::kSettingsOutOfRange, "motion_vectors.y", "up or down"},
      {R"({"motion_vectors": {"depth": 12}})", ErrorCode::kSettingsOutOfRange, "motion_vectors.depth", "8 or 16"},
      {R"({"motion_vectors": {"depth": "8"}})", ErrorCode::kSettingsWrongType, "motion_vectors.depth", "8 or 16"},
      {R"({"motion_vectors": {"speed": 1}})", ErrorCode::kSettingsUnknownKey, "motion_vectors.speed", "motion_vectors.speed"},
      {R"({"motion_vectors": {"scale_uv": 0.1}})", ErrorCode::kSettingsWrongType, "motion_vectors.scale_uv", "a list of numbers"},
      {R"({"motion_vectors": {"scale_texels_per_frame": "2"}})", ErrorCode::kSettingsWrongType, "motion_vectors.scale_texels_per_frame", "a number"},
      {R"({"motion_vectors.y": "up"})", ErrorCode::kSettingsUnknownKey, "motion_vectors.y", "unknown key"},
      {R"({"width": {}})", ErrorCode::kSettingsWrongType, "width", "not {}"},
      {R"({"width": 0})", ErrorCode::kSettingsOutOfRange, "width", "not 0"},
      {R"({"width": 18446744073709551615})", ErrorCode::kSettingsOutOfRange, "width", "\"width\""},
      {R"({"frames": 257})", ErrorCode::kSettingsOutOfRange, "frames", "from 1 to 256"},
      {R"({"columns": 257})", ErrorCode::kSettingsOutOfRange, "columns", "from 0 to 256"},
      {R"({"columns": -1})", ErrorCode::kSettingsOutOfRange, "columns", "\"columns\""},
      {R"({"depth": 12})", ErrorCode::kSettingsOutOfRange, "depth", "8 or 16"},
      {R"({"caustic_depth": 0})", ErrorCode::kSettingsOutOfRange, "caustic_depth", "greater than 0 and at most 1000"},
      {R"({"caustic_clip": -1.0})", ErrorCode::kSettingsOutOfRange, "caustic_clip", "\"caustic_clip\""},
      {R"({"caustic_photons": 5})", ErrorCode::kSettingsOutOfRange, "caustic_photons", "1, 2, 3 or 4"},
      {R"({"format": "tiff"})", ErrorCode::kSettingsOutOfRange, "format", "png or exr"},
      {R"({"intensity": 0.09})", ErrorCode::kSettingsOutOfRange, "intensity", "from 0.1 to 20"},
      {R"({"seed": 0})", ErrorCode::kSettingsOutOfRange, "seed", "\"seed\""},
      {R"({"seed": 2147483647})", ErrorCode::kSettingsOutOfRange, "seed", "\"seed\""},
      {R"({"mode": "shiny"})", ErrorCode::kSettingsOutOfRange, "mode", "heightmap, normalmap, texture, reference or caustics"},
      {R"({"normals": "OpenGL"})", ErrorCode::kSettingsOutOfRange, "normals", "classic, opengl or directx"},
      {R"({"ambient": "0088FF"})", ErrorCode::kSettingsOutOfRange, "ambient", "#RRGGBB"},
      {R"({"light_color": "#GG0000"})", ErrorCode::kSettingsOutOfRange, "light_color", "\"light_color\""},
      {R"({"width": 16,})", ErrorCode::kSettingsNotJson, "", "line 1"},
      {"", ErrorCode::kSettingsNotJson, "", "not a settings file"},
      {R"({"speed_min": 1e309})", ErrorCode::kSettingsNumberTooLarge, "", "the number 1e309 in line 1 is too large"},  // found by fuzz_settings_file
      {"[1, 2]", ErrorCode::kSettingsNotAnObject, "", "not one object"},
      // U+0000 would cut a file name short at it.
      {R"({"mode": "reference", "reference": "a.png\u0000.txt"})", ErrorCode::kSettingsNulInText, "reference", "\"reference\" holds the character U+0000"},
      {R"({"program": "Vundral\u0000"})", ErrorCode::kSettingsNulInText, "program", "\"program\""},
      {R"({"motion_vectors": {"y": "up\u0000"}})", ErrorCode::kSettingsNulInText, "motion_vectors.y", "U+0000"},
      {R"({"wid\u0000th": 3})", ErrorCode::kSettingsNulInText, "wid\\u0000th", "\"wid\\u0000th\""},
  };
  for (const auto& c : cases) {
    TextureSettings s = Unusual();
    // The file name given to the reader must start the message, which the prefix test with
    // rfind(…, 0) checks.
    const Status problem = ReadSettingsText(c.text, s, "a.json");
    ASSERT_FALSE(problem) << c.text;
    EXPECT_EQ(problem.Code(), c.kind) << c.text;
    EXPECT_EQ(problem.Details().Key, c.key) << c.text;
    const std::string text = EnglishText(problem);
    EXPECT_NE(text.find(c.mentions), std::string::npos) << text;
    EXPECT_EQ(text.rfind("a.json", 0), 0u) << text;
    // A refused file leaves every setting as it was.
    ExpectEqual(s, Unusual());
  }
  // A value before the bad key is not taken either.
  TextureSettings s = Unusual();
  // Reading is all or nothing: the valid height that comes before the bad width is not applied
  // either.
  ASSERT_FALSE(ReadSettingsText(R"({"height": 100, "width": 0})", s));
  EXPECT_EQ(s.Pipeline.Water.Height, 9);
}

// The checks before the JSON reader: well-formed UTF-8 only, brackets
// counted outside strings, the depth limit exact.
TEST(SettingsFile, TextChecksBeforeParsing) {
  // Counting the outer object, "sheet" and the brackets, nested8 is 8 levels deep and nested9 is
  // 9. Depth 8 is accepted and depth 9 refused.
  const std::string nested8 = R"({"sheet": {"a": [[[[[[1]]]]]]}})";
  const std::string nested9 = R"({"sheet": {"a": [[[[[[[1]]]]]]]}})";
  const struct {
    std::string text;
    std::optional<ErrorCode> refused;
  } cases[] = {
      {"{\"reference\": \"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80.png\"}", std::nullopt},  // ä € and an emoji
      {"\xEF\xBB\xBF{\"width\": 3}", std::nullopt},                              // a UTF-8 byte order mark
      {R"({"reference": "[[[[[[[[[[[[{{{{{{{{{"})", std::nullopt},                    // brackets in a string
      {R"({"reference": "a\"[[[[[[[[[[[["})", std::nullopt},                         // after an escaped quote
      {nested8, std::nullopt},
      {nested9, ErrorCode::kSettingsTooDeep},
      {"{\"reference\": \"\xC0\xAF\"}", ErrorCode::kSettingsNotUtf8},           // overlong '/'
      {"{\"reference\": \"\xED\xA0\x80\"}", ErrorCode::kSettingsNotUtf8},      // a surrogate
      {"{\"reference\": \"\xF4\x90\x80\x80\"}", ErrorCode::kSettingsNotUtf8},  // beyond U+10FFFF
      {"{\"reference\": \"\xE2\x82\"}", ErrorCode::kSettingsNotUtf8},           // cut short
      {std::string("\xFE\xFF\0{\0}", 6), ErrorCode::kSettingsUtf16},
      {std::string("{}\0", 3), ErrorCode::kSettingsNulByte},
      {std::string(kSettingsFileCap + 1, ' '), ErrorCode::kSettingsTooLarge},
      {"{}" + std::string(kSettingsFileCap - 2, ' '), std::nullopt},
  };
  for (const auto& c : cases) {
    TextureSettings s;
    const Status read = ReadSettingsText(c.text, s, "t.json");
    if (!c.refused) {
      // Accepted texts must read without error; the message is printed if one appears.
      EXPECT_TRUE(read) << c.text.substr(0, 60) << ": " << EnglishText(read);
    } else {
      ASSERT_FALSE(read) << c.text.substr(0, 60);
      EXPECT_EQ(read.Code(), *c.refused) << EnglishText(read);
    }
  }
}

TEST(SettingsFile, MissingFileIsUnreadable) {
  test::TempDir dir;
  TextureSettings s;
  const Status missing = ReadSettingsFile(dir.File("none.json"), s);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.Code(), ErrorCode::kSettingsUnreadable);
  // A directory is as unreadable as a missing file.
  const Status folder = ReadSettingsFile(dir.Path().string(), s);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.Code(), ErrorCode::kSettingsUnreadable);
  // Writing a file and reading it back gives the same round trip as the text functions.
  ASSERT_TRUE(WriteSettingsFile(dir.File("s.json"), Unusual()));
  ASSERT_TRUE(ReadSettingsFile(dir.File("s.json"), s));
  ExpectEqual(s, Unusual());
}

// Every parameter appears once by flag and once by key, and the table's
// command-line reader takes its own default back.
TEST(ParameterTable, FlagsAndKeysAreUnique) {
  std::set<std::string> flags, keys;
  for (const Parameter& p : Parameters()) {
    // insert(...).second is false for a duplicate, so a flag used twice fails here.
    EXPECT_TRUE(flags.insert(p.Flag).second) << p.Flag;
    if (p.Key != nullptr) {
      EXPECT_TRUE(keys.insert(p.Key).second) << p.Key;
      // The lookups must return the very table entry, not an equal copy.
      EXPECT_EQ(FindByKey(p.Key), &p);
    }
    EXPECT_EQ(FindByFlag(p.Flag), &p);
    const TextureSettings defaults;
    // Switches and file names have no range, so they skip the range check of their defaults.
    if (p.Kind == ValueKind::kSwitch || p.Kind == ValueKind::kFileName) continue;
    EXPECT_TRUE(InRange(p, p.Get(defaults), true)) << p.Flag;
  }
}

}  // namespace
}  // namespace vundral::settings
