/*
 * Holds the one table of settings shared by the command line, the settings file and the help text.
 * Each entry gives a flag, a file key or null, the kind and bounds of its value, a default text,
 * help, and a getter and setter that move a Value out of and into a TextureSettings. FindByFlag
 * and FindByKey search the table. FromText turns text into a Value and checks it with InRange,
 * whose inFile argument selects the file's forms. Accepts and HelpLine write English descriptions
 * from the same bounds and choices. FindConflict then checks rules across fields of a whole
 * TextureSettings, returning the first one broken.
 */
#include "model/parameters.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/random_source.h"
#include "engine/sheet_layout.h"
#include "model/value_text.h"

namespace vundral::settings {
namespace {

// std::get throws std::bad_variant_access when the Value holds another alternative. The setters
// and EnumOf therefore expect a Value whose kind InRange has already accepted.
long long Int(const Value& v) { return std::get<long long>(v); }
double Real(const Value& v) { return std::get<double>(v); }
const std::string& Text(const Value& v) { return std::get<std::string>(v); }

// Choice texts and the enums they stand for, in the same order.
const std::vector<const char*> kBlurs = {"none", "average", "gauss"};
const std::vector<const char*> kModes = {"heightmap", "normalmap", "texture", "reference", "caustics"};
const std::vector<const char*> kNormals = {"classic", "opengl", "directx"};
const std::vector<const char*> kLayouts = {"strip", "grid", "frames"};
const std::vector<const char*> kPreviews = {"none", "webp", "gif"};
// Both depth and motion_vectors.depth use this list. Because they are integers with choices,
// InRange compares the number's text with these strings.
const std::vector<const char*> kDepths = {"8", "16"};
const std::vector<const char*> kFormats = {"png", "exr"};
const std::vector<const char*> kPhotons = {"1", "2", "3", "4"};
const std::vector<const char*> kMotionY = {"up", "down"};
const std::vector<const char*> kMotionKinds = {"steps", "fit"};
const std::vector<const char*> kPreviewViews = {"output", "lit"};
const std::vector<const char*> kTiles = {"1", "2", "3"};
const std::vector<const char*> kModels = {"waves", "ocean"};

// Indexes the names by the enumerator's value, so an enumerator past the end of the list would
// read out of bounds. The list's order must follow the enum's.
template <class Enum>
Value ChoiceOf(Enum e, const std::vector<const char*>& names) {
  return std::string(names[std::size_t(e)]);
}
template <class Enum>
Enum EnumOf(const Value& v, const std::vector<const char*>& names) {
  const auto at = std::find_if(names.begin(), names.end(), [&](const char* n) { return Text(v) == n; });
  // A text not in names gives Enum(names.size()), one past the last name. Callers must pass a text
  // InRange has matched against the same list.
  return Enum(at - names.begin());
}

// The draw dialog's intensity field starts at 0.1 held in single precision;
// 0.1 itself is accepted and raised to that bound, as the field does.
const double kIntensityMin = double(0.1f);

const std::vector<Parameter> kTable = {
    {"--width", "width", "N", ValueKind::kInteger, 1, 4096, {}, "128", "Texels per row", false,
     [](const TextureSettings& s) -> Value { return (long long)s.Pipeline.Water.Width; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Water.Width = int(Int(v)); }},
    {"--height", "height", "N", ValueKind::kInteger, 1, 4096, {}, "128", "Rows", false,
     [](const TextureSettings& s) -> Value { return (long long)s.Pipeline.Water.Height; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Water.Height = int(Int(v)); }},
    {"--frames", "frames", "N", ValueKind::kInteger, 1, 256, {}, "8", "Animation frames", false,
     [](const TextureSettings& s) -> Value { return (long long)s.Pipeline.Water.Frames; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Water.Frames = int(Int(v)); }},
    {"--waves", "waves", "N", ValueKind::kInteger, 1, 99999, {}, "50", "Number of waves", false,
     [](const TextureSettings& s) -> Value { return (long long)s.Pipeline.Water.Waves; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Water.Waves = int(Int(v)); }},
    {"--size-min", "size_min", "N", ValueKind::kInteger, 1, 4096, {}, "32", "Wave diameter bound", false,
     [](const TextureSettings& s) -> Value { return (long long)s.Pipeline.Water.WaveSizeMin; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Water.WaveSizeMin = int(Int(v)); }},
    {"--size-max", "size_max", "N", ValueKind::kInteger, 1, 4096, {}, "64", "Other wave diameter bound", false,
     [](const TextureSettings& s) -> Value { return (long long)s.Pipeline.Water.WaveSizeMax; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Water.WaveSizeMax = int(Int(v)); }},
    {"--speed-min", "speed_min", "X", ValueKind::kReal, 0, 100, {}, "1.0", "Wave speed bound in texels per frame",
     false, [](const TextureSettings& s) -> Value { return s.Pipeline.Water.WaveSpeedMin; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Water.WaveSpeedMin = Real(v); }},
    {"--speed-max", "speed_max", "X", ValueKind::kReal, 0, 100, {}, "2.0", "Other wave speed bound", false,
     [](const TextureSettings& s) -> Value { return s.Pipeline.Water.WaveSpeedMax; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Water.WaveSpeedMax = Real(v); }},
    {"--direction-min", "direction_min", "N", ValueKind::kInteger, -360, 360, {}, "0", "Direction bound in degrees",
     false, [](const TextureSettings& s) -> Value { return (long long)s.Pipeline.Water.WaveDirectionMin; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Water.WaveDirectionMin = int(Int(v)); }},
    {"--direction-max", "direction_max", "N", ValueKind::kInteger, -360, 360, {}, "360", "Other direction bound",
     false, [](const TextureSettings& s) -> Value { return (long long)s.Pipeline.Water.WaveDirectionMax; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Water.WaveDirectionMax = int(Int(v)); }},
    {"--model", "model", "MODEL", ValueKind::kChoice, 0, 0, kModels, "waves",
     "Water model (waves: the circular waves; ocean: a wind-driven sea, --ocean-*)", false,
     [](const TextureSettings& s) -> Value { return ChoiceOf(s.Pipeline.Model, kModels); },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Model = EnumOf<WaterModel>(v, kModels); }},
    {"--ocean-patch", "ocean.patch", "X", ValueKind::kReal, 0, 100000, {}, "400",
     "Ocean: side of the texture along x in metres", false,
     [](const TextureSettings& s) -> Value { return s.Pipeline.Ocean.Patch; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Ocean.Patch = Real(v); }, true},
    {"--ocean-wind", "ocean.wind", "X", ValueKind::kReal, 0, 100, {}, "10", "Ocean: wind speed in m/s", false,
     [](const TextureSettings& s) -> Value { return s.Pipeline.Ocean.Wind; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Ocean.Wind = Real(v); }, true},
    {"--ocean-wind-direction", "ocean.wind_direction", "X", ValueKind::kReal, -360, 360, {}, "0",
     "Ocean: wind direction in degrees (0 toward growing x, 90 toward growing y)", false,
     [](const TextureSettings& s) -> Value { return s.Pipeline.Ocean.WindDirection; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Ocean.WindDirection = Real(v); }},
    {"--ocean-alignment", "ocean.alignment", "X", ValueKind::kReal, 0, 64, {}, "24",
     "Ocean: how closely the waves follow the wind (0: every direction alike)", false,
     [](const TextureSettings& s) -> Value { return s.Pipeline.Ocean.Alignment; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Ocean.Alignment = Real(v); }},
    {"--ocean-height", "ocean.height", "X", ValueKind::kReal, 0, 100, {}, "1",
     "Ocean: significant wave height in metres", false,
     [](const TextureSettings& s) -> Value { return s.Pipeline.Ocean.Height; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Ocean.Height = Real(v); }, true},
    {"--ocean-period", "ocean.period", "X", ValueKind::kReal, 0, 100000, {}, "8",
     "Ocean: the loop's duration in seconds (the frames sample one period)", false,
     [](const TextureSettings& s) -> Value { return s.Pipeline.Ocean.Period; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Ocean.Period = Real(v); }, true},
    {"--ocean-cutoff", "ocean.cutoff", "X", ValueKind::kReal, 0, 1000, {}, "2",
     "Ocean: waves much shorter than this many metres fade out", false,
     [](const TextureSettings& s) -> Value { return s.Pipeline.Ocean.Cutoff; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Ocean.Cutoff = Real(v); }},
    {"--blur", "blur", "KIND", ValueKind::kChoice, 0, 0, kBlurs, "none", "Filter", false,
     [](const TextureSettings& s) -> Value { return ChoiceOf(s.Pipeline.Blur, kBlurs); },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Blur = EnumOf<BlurKind>(v, kBlurs); }},
    {"--radius", "radius", "N", ValueKind::kInteger, 1, 100, {}, "4", "Filter radius", false,
     [](const TextureSettings& s) -> Value { return (long long)s.Pipeline.Radius; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Radius = int(Int(v)); }},
    {"--mode", "mode", "MODE", ValueKind::kChoice, 0, 0, kModes, "texture", "Shading", false,
     [](const TextureSettings& s) -> Value { return ChoiceOf(s.Pipeline.Draw.Mode, kModes); },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Draw.Mode = EnumOf<DrawMode>(v, kModes); }},
    {"--strength", "strength", "X", ValueKind::kReal, 0, 1, {}, "1.0",
     "Max. height (heightmap) or max. deviation (other modes)", false,
     [](const TextureSettings& s) -> Value { return s.Pipeline.Draw.Strength; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Draw.Strength = Real(v); }},
    {"--light-x", "light_x", "X", ValueKind::kReal, -1, 1, {}, "0.2", "Light position along x", false,
     [](const TextureSettings& s) -> Value { return s.Pipeline.Draw.LightX; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Draw.LightX = Real(v); }},
    {"--light-y", "light_y", "X", ValueKind::kReal, -1, 1, {}, "0.2", "Light position along y", false,
     [](const TextureSettings& s) -> Value { return s.Pipeline.Draw.LightY; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Draw.LightY = Real(v); }},
    {"--intensity", "intensity", "X", ValueKind::kReal, 0.1, 20, {}, "4.0", "Inverted light intensity", false,
     [](const TextureSettings& s) -> Value { return s.Pipeline.Draw.LightIntensity; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Draw.LightIntensity = std::max(Real(v), kIntensityMin); }},
    {"--ambient", "ambient", "RRGGBB", ValueKind::kColor, 0, 0, {}, "0088FF", "Ambient colour", false,
     [](const TextureSettings& s) -> Value { return FormatColor(s.Pipeline.Draw.Ambient); },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Draw.Ambient = *ParseColor(Text(v)); }},
    {"--light-color", "light_color", "RRGGBB", ValueKind::kColor, 0, 0, {}, "FFFFFF", "Light colour", false,
     [](const TextureSettings& s) -> Value { return FormatColor(s.Pipeline.Draw.Light); },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Draw.Light = *ParseColor(Text(v)); }},
    {"--reference", "reference", "FILE", ValueKind::kFileName, 0, 0, {}, nullptr,
     "Reference picture (BMP, PNG or JPEG); needed by --mode reference", false,
     [](const TextureSettings& s) -> Value { return s.ReferencePath; },
     [](TextureSettings& s, const Value& v) { s.ReferencePath = Text(v); }},
    {"--normals", "normals", "CONV", ValueKind::kChoice, 0, 0, kNormals, "classic",
     "Normal-map convention (opengl flips x: OpenGL, Blender, Unity, Godot; directx flips x and y: DirectX, "
     "Unreal)",
     false, [](const TextureSettings& s) -> Value { return ChoiceOf(s.Pipeline.Draw.Normals, kNormals); },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Draw.Normals = EnumOf<NormalConvention>(v, kNormals); }},
    {"--caustic-depth", "caustic_depth", "X", ValueKind::kReal, 0, 1000, {}, "32.0",
     "Caustics: depth of the ground below the water in texels", false,
     [](const TextureSettings& s) -> Value { return s.Pipeline.Draw.CausticDepth; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Draw.CausticDepth = Real(v); }, true},
    {"--caustic-height", "caustic_height", "X", ValueKind::kReal, 0, 10000, {}, "16.0",
     "Caustics: factor on the heights (steeper waves focus more)", false,
     [](const TextureSettings& s) -> Value { return s.Pipeline.Draw.CausticHeight; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Draw.CausticHeight = Real(v); }, true},
    {"--caustic-clip", "caustic_clip", "X", ValueKind::kReal, 0, 10000, {}, "3.0",
     "Caustics: the light intensity shown as white (flat water gives 1)", false,
     [](const TextureSettings& s) -> Value { return s.Pipeline.Draw.CausticClip; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Draw.CausticClip = Real(v); }, true},
    {"--caustic-photons", "caustic_photons", "K", ValueKind::kInteger, 1, 4, kPhotons, "4",
     "Caustics: K x K photons per texel", false,
     [](const TextureSettings& s) -> Value { return (long long)s.Pipeline.Draw.CausticPhotons; },
     [](TextureSettings& s, const Value& v) { s.Pipeline.Draw.CausticPhotons = int(Int(v)); }},
    {"--depth", "depth", "BITS", ValueKind::kInteger, 8, 16, kDepths, "8",
     "Bits per sample (16: 16-bit grey PNGs, heightmap and caustics modes only)", false,
     [](const TextureSettings& s) -> Value { return (long long)s.Export.Depth; },
     [](TextureSettings& s, const Value& v) { s.Export.Depth = int(Int(v)); }},
    {"--format", "format", "FORMAT", ValueKind::kChoice, 0, 0, kFormats, "png",
     "Picture files (exr: OpenEXR, 32-bit float channel Y, ZIP; heightmap mode: the heights themselves, "
     "caustics mode: the intensities unclipped)",
     false, [](const TextureSettings& s) -> Value { return ChoiceOf(s.Export.Format, kFormats); },
     [](TextureSettings& s, const Value& v) { s.Export.Format = EnumOf<PictureFormat>(v, kFormats); }},
    {"--motion-vectors", nullptr, "", ValueKind::kSwitch, 0, 1, {}, nullptr,
     "Write <name>_motion.png (.exr) beside the picture(s), in their layout: each texel's motion to the "
     "next frame (of --motion-kind), R = x, G = y, scaled by S, the largest whole step of a wave (the ocean: twice its dominant waves' drift; neutral 0.5); "
     "settings file: "
     "\"motion_vectors\"",
     false, [](const TextureSettings& s) -> Value { return (long long)s.Export.MotionVectors; },
     [](TextureSettings& s, const Value& v) { s.Export.MotionVectors = Int(v) != 0; }},
    {"--motion-y", "motion_vectors.y", "DIR", ValueKind::kChoice, 0, 0, kMotionY, "up",
     "Motion vectors' y (up: texture v upward, OpenGL, Unity, Godot; down: image rows, DirectX, Unreal)", false,
     [](const TextureSettings& s) -> Value { return ChoiceOf(s.Export.MotionYAxis, kMotionY); },
     [](TextureSettings& s, const Value& v) { s.Export.MotionYAxis = EnumOf<MotionY>(v, kMotionY); }},
    {"--motion-depth", "motion_vectors.depth", "BITS", ValueKind::kInteger, 8, 16, kDepths, "16",
     "Motion vectors' bits per sample (16: RGB PNG, 8: RGBA PNG)", false,
     [](const TextureSettings& s) -> Value { return (long long)s.Export.MotionDepth; },
     [](TextureSettings& s, const Value& v) { s.Export.MotionDepth = int(Int(v)); }},
    {"--motion-kind", "motion_vectors.kind", "KIND", ValueKind::kChoice, 0, 0, kMotionKinds, "fit",
     "Motion vectors' kind (steps: the waves' whole steps, weighted by their heights, circular waves only; fit: fitted so the "
     "engine's motion blend comes closest to the true in-between frames)",
     false, [](const TextureSettings& s) -> Value { return ChoiceOf(s.Export.MotionVectorKind, kMotionKinds); },
     [](TextureSettings& s, const Value& v) { s.Export.MotionVectorKind = EnumOf<MotionKind>(v, kMotionKinds); }},
    {"--layout", "layout", "LAYOUT", ValueKind::kChoice, 0, 0, kLayouts, "strip",
     "One strip of all frames, a grid of rows of frames, or one file per frame", false,
     [](const TextureSettings& s) -> Value { return ChoiceOf(s.Export.Layout, kLayouts); },
     [](TextureSettings& s, const Value& v) { s.Export.Layout = EnumOf<ExportLayout>(v, kLayouts); }},
    {"--columns", "columns", "N", ValueKind::kInteger, 1, 256, {}, "the smallest C with C x C >= frames",
     "Columns of the grid (more than the frames act as the frames)", true,
     [](const TextureSettings& s) -> Value { return (long long)s.Export.Columns; },
     [](TextureSettings& s, const Value& v) { s.Export.Columns = int(Int(v)); }},
    {"--rows", "rows", "N", ValueKind::kInteger, 1, 256, {}, "from the columns",
     "Rows of the grid (with --columns: exactly that grid; more than the frames act as the frames)", true,
     [](const TextureSettings& s) -> Value { return (long long)s.Export.Rows; },
     [](TextureSettings& s, const Value& v) { s.Export.Rows = int(Int(v)); }},
    {"--gutter", "gutter", "G", ValueKind::kInteger, 0, 256, {}, "0",
     "Texels around every cell of the strip and the grid, filled with the frame's own wrapped texels (for "
     "mipmaps)",
     false, [](const TextureSettings& s) -> Value { return (long long)s.Export.Gutter; },
     [](TextureSettings& s, const Value& v) { s.Export.Gutter = int(Int(v)); }},
    {"--seed", "seed", "S", ValueKind::kInteger, 1, RandomSource::kModulus - 1, {}, "4660",
     "Starting state of the random source", false,
     [](const TextureSettings& s) -> Value { return (long long)s.Seed.value_or(RandomSource::kInitialState); },
     [](TextureSettings& s, const Value& v) { s.Seed = std::int32_t(Int(v)); }},
    {"--preview", "preview", "FORMAT", ValueKind::kChoice, 0, 0, kPreviews, "none",
     "Animated preview beside the picture(s), <name>.webp (lossless) or <name>.gif, --preview-fps frames per "
     "second",
     false,
     [](const TextureSettings& s) -> Value { return ChoiceOf(s.Export.Preview, kPreviews); },
     [](TextureSettings& s, const Value& v) { s.Export.Preview = EnumOf<PreviewFormat>(v, kPreviews); }},
    {"--preview-view", "preview_view", "VIEW", ValueKind::kChoice, 0, 0, kPreviewViews, "output",
     "What the preview shows: the output as written, or the normal map lit (--mode normalmap)", false,
     [](const TextureSettings& s) -> Value { return ChoiceOf(s.Export.PreviewShows, kPreviewViews); },
     [](TextureSettings& s, const Value& v) { s.Export.PreviewShows = EnumOf<PreviewView>(v, kPreviewViews); }},
    {"--lit-x", "lit_x", "X", ValueKind::kReal, -1, 1, {}, "0.0",
     "Lit preview: the light above this point of the unit disc, along x (0, 0: straight on)", false,
     [](const TextureSettings& s) -> Value { return s.Export.LitX; },
     [](TextureSettings& s, const Value& v) { s.Export.LitX = Real(v); }},
    {"--lit-y", "lit_y", "Y", ValueKind::kReal, -1, 1, {}, "0.0", "Lit preview: the light's point along y", false,
     [](const TextureSettings& s) -> Value { return s.Export.LitY; },
     [](TextureSettings& s, const Value& v) { s.Export.LitY = Real(v); }},
    {"--lit-color", "lit_color", "RRGGBB", ValueKind::kColor, 0, 0, {}, "2A6EA8", "Lit preview: base colour",
     false, [](const TextureSettings& s) -> Value { return FormatColor(s.Export.LitColor); },
     [](TextureSettings& s, const Value& v) { s.Export.LitColor = *ParseColor(Text(v)); }},
    {"--preview-tiles", "preview_tiles", "N", ValueKind::kInteger, 1, 3, kTiles, "1",
     "Preview: N x N copies of each frame side by side", false,
     [](const TextureSettings& s) -> Value { return (long long)s.Export.PreviewTiles; },
     [](TextureSettings& s, const Value& v) { s.Export.PreviewTiles = int(Int(v)); }},
    {"--preview-fps", "preview_fps", "N", ValueKind::kInteger, 1, 60, {}, "10",
     "Preview frames per second (GIF: round(100 / N) hundredths of a second a frame)", false,
     [](const TextureSettings& s) -> Value { return (long long)s.Export.PreviewFps; },
     [](TextureSettings& s, const Value& v) { s.Export.PreviewFps = int(Int(v)); }},
    {"--metadata", nullptr, "", ValueKind::kSwitch, 0, 1, {}, nullptr,
     "Write <name>.json beside the picture(s): every setting that made them, for --from", false,
     [](const TextureSettings& s) -> Value { return (long long)s.Export.WriteSettingsFile; },
     [](TextureSettings& s, const Value& v) { s.Export.WriteSettingsFile = Int(v) != 0; }},
};

// Works as the interface's Number in messages/settings_problem_text.cpp, but always with a point.
// For example 0.2 gives "0.2" and -1 gives "-1".
std::string Number(double v) {
  // Whole numbers in full ("100000", not "1e+05").
  if (v == std::trunc(v) && std::fabs(v) < 1e15) return std::to_string((long long)v);
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, v);
  // If std::to_chars reports an error, the result is an empty text rather than a partial buffer.
  return error == std::errc() ? std::string(text, end) : std::string();
}

// "a, b or c"
std::string Listed(const std::vector<const char*>& names) {
  // Always joins with plain English, so {"up", "down"} gives "up or down". A single name comes
  // back alone.
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace

// The span points into the static table, so it and the pointers from the two lookups below stay
// valid for the program's life.
std::span<const Parameter> Parameters() { return kTable; }

// Compares the whole flag, dashes included ("--width"), and returns the first entry that matches,
// or nullptr.
const Parameter* FindByFlag(const std::string& flag) {
  for (const Parameter& p : kTable)
    if (flag == p.Flag) return &p;
  return nullptr;
}

// Entries whose Key is null, the two switches, never match, so their file keys come back nullptr
// here.
const Parameter* FindByKey(const std::string& key) {
  for (const Parameter& p : kTable)
    if (p.Key != nullptr && key == p.Key) return &p;
  return nullptr;
}

// Writes in English what a value must be, from the same fields InRange checks. inFile picks the
// file's forms.
std::string Accepts(const Parameter& p, bool inFile) {
  switch (p.Kind) {
    case ValueKind::kInteger:
      if (!p.Choices.empty()) return Listed(p.Choices);
      // In the file a FileTakesZero parameter with Min 1 and Max 256 reads "an integer from 0 to
      // 256 (0: automatic)". On the command line the same parameter reads "an integer from 1 to
      // 256".
      return "an integer from " + std::to_string(inFile && p.FileTakesZero ? 0LL : (long long)p.Min) + " to " +
             std::to_string((long long)p.Max) + (inFile && p.FileTakesZero ? " (0: automatic)" : "");
    case ValueKind::kReal:
      if (p.AboveMin) return "a number greater than " + Number(p.Min) + " and at most " + Number(p.Max);
      return "a number from " + Number(p.Min) + " to " + Number(p.Max);
    case ValueKind::kChoice:
      return Listed(p.Choices);
    case ValueKind::kColor:
      // The file's form asks for the leading '#' that InRange requires only with inFile.
      return inFile ? "a colour as \"#RRGGBB\"" : "a colour as six hex digits RRGGBB";
    case ValueKind::kFileName:
      return inFile ? "a file name as text" : "a file name";
    case ValueKind::kSwitch:
      break;
  }
  return "no value";
}

// Builds one help line: the help text, then the range, then the default, then the file key. For
// --width this gives: Texels per row, 1..4096 (128); settings file: "width". For --blur it gives:
// Filter: none, average or gauss (none); settings file: "blur".
std::string HelpLine(const Parameter& p) {
  std::string range;
  switch (p.Kind) {
    case ValueKind::kInteger:
      range = p.Choices.empty() ? std::to_string((long long)p.Min) + ".." + std::to_string((long long)p.Max)
                                : Listed(p.Choices);
      break;
    case ValueKind::kReal:
      range = p.AboveMin ? "over " + Number(p.Min) + " up to " + Number(p.Max) : Number(p.Min) + ".." + Number(p.Max);
      break;
    case ValueKind::kChoice:
      range = Listed(p.Choices);
      break;
    case ValueKind::kColor:
    case ValueKind::kFileName:
    case ValueKind::kSwitch:
      break;
  }
  std::string line = p.Help;
  // Choice lists follow a colon and numeric ranges a comma. Colours, file names and switches leave
  // range empty and add nothing here.
  if (!range.empty()) line += (p.Kind == ValueKind::kChoice || !p.Choices.empty() ? ": " : ", ") + range;
  // Entries with a null Default, such as --reference and the switches, show no parenthesis.
  if (p.Default != nullptr) line += " (" + std::string(p.Default) + ")";
  // The switches have no Key, so their lines end without a settings-file note.
  if (p.Key != nullptr) line += "; settings file: \"" + std::string(p.Key) + "\"";
  return line;
}

// Checks both that the Value holds the alternative the kind needs and that it lies within the
// bounds. A wrong alternative gives false rather than throwing.
bool InRange(const Parameter& p, const Value& v, bool inFile) {
  switch (p.Kind) {
    case ValueKind::kInteger: {
      if (!std::holds_alternative<long long>(v)) return false;
      const long long i = Int(v);
      // A 0 from the file is accepted for FileTakesZero before either the choices or Min are
      // looked at.
      if (inFile && p.FileTakesZero && i == 0) return true;
      // When choices exist they replace Min and Max: depth has 8..16, yet 12 fails because "12" is
      // not "8" or "16".
      if (!p.Choices.empty())
        return std::any_of(p.Choices.begin(), p.Choices.end(),
                           [i](const char* c) { return std::to_string(i) == c; });
      return i >= (long long)p.Min && i <= (long long)p.Max;
    }
    case ValueKind::kReal:
      // NaN and infinities fail. With AboveMin the minimum itself is refused: with Min 0, 0 fails
      // and 0.001 passes.
      return std::holds_alternative<double>(v) && std::isfinite(Real(v)) &&
             (p.AboveMin ? Real(v) > p.Min : Real(v) >= p.Min) && Real(v) <= p.Max;
    case ValueKind::kChoice:
      return std::holds_alternative<std::string>(v) &&
             std::any_of(p.Choices.begin(), p.Choices.end(), [&v](const char* c) { return Text(v) == c; });
    case ValueKind::kColor:
      // ParseColor must accept the text, and in the file the text must also begin with '#'.
      return std::holds_alternative<std::string>(v) && ParseColor(Text(v)).has_value() &&
             (!inFile || (!Text(v).empty() && Text(v)[0] == '#'));
    case ValueKind::kFileName:
      // An empty file name fails on the command line but is accepted in the file. FindConflict
      // then catches it when reference mode needs the name.
      return std::holds_alternative<std::string>(v) && (inFile || !Text(v).empty());
    case ValueKind::kSwitch:
      // Only 0 and 1 are switch values.
      return std::holds_alternative<long long>(v) && (Int(v) == 0 || Int(v) == 1);
  }
  return false;
}

// Text that does not parse and text that parses to a value outside the bounds both give nullopt,
// so callers cannot tell the two apart from the result.
std::optional<Value> FromText(const Parameter& p, const std::string& text) {
  Value v;
  switch (p.Kind) {
    case ValueKind::kInteger: {
      const auto i = ParseInteger(text);
      if (!i) return std::nullopt;
      v = *i;
      break;
    }
    case ValueKind::kReal: {
      const auto r = ParseReal(text);
      if (!r) return std::nullopt;
      v = *r;
      break;
    }
    case ValueKind::kSwitch:
      // A switch ignores the text and always becomes 1, its presence alone turning it on.
      v = 1LL;
      break;
    case ValueKind::kChoice:
    case ValueKind::kColor:
    case ValueKind::kFileName:
      v = text;
      break;
  }
  if (!InRange(p, v)) return std::nullopt;
  return v;
}

// Checks the rules in order and returns only the first one broken. Fixing that one may reveal the
// next on the following call.
std::optional<Conflict> FindConflict(const TextureSettings& s) {
  if (s.Pipeline.Draw.Mode == DrawMode::kReference && s.ReferencePath.empty())
    return Conflict{"--reference", "reference", "--mode reference needs --reference FILE"};
  const DrawMode mode = s.Pipeline.Draw.Mode;
  // Only these two modes take 16-bit samples or EXR files.
  const bool floatMode = mode == DrawMode::kHeightmap || mode == DrawMode::kCaustics;
  if (s.Export.Depth == 16 && !floatMode)
    return Conflict{"--depth", "depth", "--depth 16 needs --mode heightmap or --mode caustics"};
  if (s.Export.Format == PictureFormat::kExr && !floatMode)
    return Conflict{"--format", "format", "--format exr needs --mode heightmap or --mode caustics"};
  // Reached only in a float mode, since the checks above return first. For example, heightmap with
  // exr and depth 16 passes both earlier checks and stops here.
  if (s.Export.Format == PictureFormat::kExr && s.Export.Depth == 16)
    return Conflict{"--depth", "depth", "--depth 16 is for PNG; --format exr writes 32-bit floats"};
  // Applies only when motion vectors are written at all. Otherwise the kind is not checked.
  if (s.Export.MotionVectors && s.Pipeline.Model == WaterModel::kOcean &&
      s.Export.MotionVectorKind == MotionKind::kSteps)
    return Conflict{"--motion-kind", "motion_vectors.kind",
                    "--motion-kind steps needs --model waves: steps exist only for circular waves "
                    "(the ocean's waves do not move by whole texels; its motion vectors are fitted: "
                    "--motion-kind fit)"};
  // Motion depth is checked only when motion vectors are written.
  if (s.Export.MotionVectors && s.Export.Format == PictureFormat::kExr && s.Export.MotionDepth == 8)
    return Conflict{"--motion-depth", "motion_vectors.depth",
                    "--motion-depth 8 is for PNG; --format exr writes 32-bit floats"};
  // Checks the preview view whatever the preview format, including none.
  if (s.Export.PreviewShows == PreviewView::kLit && mode != DrawMode::kNormalMap)
    return Conflict{"--preview-view", "preview_view", "--preview-view lit needs --mode normalmap"};
  // Checks only when both columns and rows are given as positive values.
  if (s.Export.Layout == ExportLayout::kGrid && s.Export.Columns > 0 && s.Export.Rows > 0) {
    const SheetShape shape = SheetShapeOf(s.Export, s.Pipeline.Water.Frames);
    // Multiplies in long long, then compares the cells of the shape SheetShapeOf gives with the
    // frame count. A 2 by 3 shape holds 6 cells, fewer than 8 frames.
    if ((long long)shape.Columns * shape.Rows < s.Pipeline.Water.Frames)
      return Conflict{"--rows", "rows",
                      "--columns " + std::to_string(s.Export.Columns) + " --rows " + std::to_string(s.Export.Rows) +
                          " hold fewer cells than --frames " + std::to_string(s.Pipeline.Water.Frames)};
  }
  return std::nullopt;
}

}  // namespace vundral::settings
