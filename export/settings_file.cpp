#include "export/settings_file.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "core/waiting_read.h"
#include "engine/random_source.h"
#include "engine/sheet_layout.h"
#include "io/atomic_file.h"
#include "model/parameters.h"

namespace vundral::settings {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kProgramKey = "program";
constexpr const char* kVersionKey = "version";
constexpr const char* kSheetKey = "sheet";
// Present when the export writes motion vectors; the parameters inside it
// have the keys "motion_vectors.<name>" in the table.
constexpr const char* kMotionKey = "motion_vectors";
constexpr const char* kMotionScaleKey = "scale_texels_per_frame";
constexpr const char* kMotionUvKey = "scale_uv";
// Present in the normal-map mode: the slope that gave full strength and the
// per-texture scale k of the normals, written for importers.
constexpr const char* kNormalMapKey = "normal_map";
// The ocean's parameters: keys "ocean.<name>" in the table; written with
// "model" only for the ocean, so a waves file stays as it was.
constexpr const char* kOceanKey = "ocean";
constexpr const char* kModelKey = "model";
constexpr const char* kProgram = "Vundral";
constexpr const char* kVersion = "1.0";

// The file's value as a parameter value, when its JSON type fits the kind;
// range checks come after.
std::optional<Value> FromJson(const Parameter& p, const Json& j) {
  switch (p.Kind) {
    case ValueKind::kInteger:
      if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        return Value((long long)std::min<std::uint64_t>(u, std::uint64_t(1) << 62));
      }
      if (j.is_number_integer()) return Value(j.get<long long>());
      return std::nullopt;
    case ValueKind::kReal:
      if (j.is_number()) return Value(j.get<double>());
      return std::nullopt;
    case ValueKind::kChoice:
    case ValueKind::kColor:
    case ValueKind::kFileName:
      if (j.is_string()) return Value(j.get<std::string>());
      return std::nullopt;
    case ValueKind::kSwitch:
      break;
  }
  return std::nullopt;
}

Json ToJson(const Value& v) {
  if (const auto* i = std::get_if<long long>(&v)) return *i;
  if (const auto* r = std::get_if<double>(&v)) return *r;
  return std::get<std::string>(v);
}

// The file's value as it is written there, short enough for one line.
std::string Shown(const Json& j) {
  std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

// Line and column (from 1) of a byte offset, for messages.
std::pair<std::int64_t, std::int64_t> LineAndColumn(const std::string& text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::int64_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return {line, std::int64_t(offset - lineStart) + 1};
}

Status Refused(ErrorCode code, const std::string& name, std::string key = {}, std::string found = {}) {
  return Status::Failure(Error(code).At(name).Keyed(std::move(key), std::move(found)));
}

Status RefusedAt(ErrorCode code, const std::string& name, const std::string& text, std::size_t offset) {
  const auto [line, column] = LineAndColumn(text, offset);
  return Status::Failure(Error(code).At(name).Sized(line, column));
}

// UTF-16 shows itself by a byte order mark, or, as JSON begins with an ASCII
// character, by a zero byte beside a non-zero one at the start.
bool LooksLikeUtf16(const std::string& text) {
  if (text.size() < 2) return false;
  const auto b0 = std::uint8_t(text[0]), b1 = std::uint8_t(text[1]);
  if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) return true;
  return (b0 == 0) != (b1 == 0);
}

// The offset of the first byte that does not belong to well-formed UTF-8
// (no overlong forms, no surrogates, nothing beyond U+10FFFF); npos when all
// are.
std::size_t FirstNonUtf8(const std::string& text) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    if (i + std::size_t(length) > n) return i;
    if (s[i + 1] < low || s[i + 1] > high) return i;
    for (int k = 2; k < length; ++k) {
      if (s[i + std::size_t(k)] < 0x80 || s[i + std::size_t(k)] > 0xBF) return i;
    }
    i += std::size_t(length);
  }
  return std::string::npos;
}

// The offset of the first bracket that opens a level beyond the limit,
// outside strings; npos when there is none. A scan of the raw text, so that
// nothing deep is ever built.
std::size_t FirstTooDeep(const std::string& text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > limit) return i;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return std::string::npos;
}

// The members of the top-level object, as the JSON reader meets them: scalars
// whole, objects and arrays only as their kind (no key of the format holds
// one whose content is read). Nothing nested is built.
// A member of the top-level object: a scalar whole; an object or array by its
// kind and whether it holds anything. No nested JSON value is ever made:
// destroying a filled one allocates, which must not happen while memory
// runs out.
struct Member {
  enum class Kind { kScalar, kObject, kArray } What = Kind::kScalar;
  std::string Key;
  Json Scalar;
  bool Filled = false;
  // An object's own members: scalars whole, objects and arrays by kind.
  struct Inner {
    Kind What = Kind::kScalar;
    std::string Key;
    Json Scalar;
  };
  std::vector<Inner> Members;
};

class TopLevelMembers : public nlohmann::json_sax<Json> {
 public:
  explicit TopLevelMembers(int limit) : limit_(limit) {}

  std::vector<Member> Members;
  bool RootIsObject = false;
  bool TooDeep = false;
  bool Failed = false;
  std::size_t ErrorOffset = 0;
  std::string ErrorToken;
  int ErrorId = 0;
  std::string ErrorWords;

  bool null() override { return Scalar(Json(nullptr)); }
  bool boolean(bool v) override { return Scalar(Json(v)); }
  bool number_integer(number_integer_t v) override { return Scalar(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return Scalar(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return Scalar(Json(v)); }
  bool string(string_t& v) override { return Scalar(Json(v)); }
  bool binary(binary_t&) override { return Scalar(Json(nullptr)); }
  bool start_object(std::size_t) override { return Open(Member::Kind::kObject); }
  bool start_array(std::size_t) override { return Open(Member::Kind::kArray); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool key(string_t& k) override {
    if (depth_ == 1) key_ = k;
    if (depth_ == 2) innerKey_ = k;
    return true;
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) override {
    Failed = true;
    ErrorOffset = position == 0 ? 0 : position - 1;
    ErrorToken = token;
    ErrorId = e.id;
    ErrorWords = e.what();
    return false;
  }

 private:
  bool Scalar(Json value) {
    if (!RootIsObject) return true;  // refused anyway; nothing is kept
    if (depth_ == 1) Members.push_back(Member{Member::Kind::kScalar, key_, std::move(value), false, {}});
    if (depth_ >= 2) Members.back().Filled = true;
    if (depth_ == 2 && Members.back().What == Member::Kind::kObject)
      Members.back().Members.push_back(Member::Inner{Member::Kind::kScalar, innerKey_, std::move(value)});
    return true;
  }
  bool Open(Member::Kind kind) {
    if (depth_ == 0) RootIsObject = kind == Member::Kind::kObject;
    if (RootIsObject && depth_ == 1) Members.push_back(Member{kind, key_, Json(), false, {}});
    if (RootIsObject && depth_ >= 2) Members.back().Filled = true;
    if (RootIsObject && depth_ == 2 && Members.back().What == Member::Kind::kObject)
      Members.back().Members.push_back(Member::Inner{kind, innerKey_, Json()});
    if (++depth_ > limit_) {
      TooDeep = true;
      return false;
    }
    return true;
  }
  bool Close() {
    --depth_;
    return true;
  }

  int limit_;
  int depth_ = 0;
  std::string key_;
  std::string innerKey_;
};

// A text that holds U+0000 (written "\u0000") would be cut short at it by
// every file name call: refused, naming its key (a key that holds one shows
// it escaped).
std::optional<Status> NulInText(const std::string& name, const std::string& key, const Json* scalar) {
  const bool inKey = key.find('\0') != std::string::npos;
  const bool inValue = scalar != nullptr && scalar->is_string() &&
                       scalar->get_ref<const std::string&>().find('\0') != std::string::npos;
  if (!inKey && !inValue) return std::nullopt;
  std::string shown;
  for (const char c : key) shown += c == '\0' ? std::string("\\u0000") : std::string(1, c);
  return Status::Failure(Error(ErrorCode::kSettingsNulInText).At(name).Keyed(std::move(shown)));
}

// The motion vectors' object: its presence turns them on; y and depth are
// parameters, the scales are written for importers and read back without a
// meaning.
Status ReadMotionObject(const Member& m, TextureSettings& read, const std::string& name) {
  read.Export.MotionVectors = true;
  for (const Member::Inner& inner : m.Members) {
    const std::string key = std::string(kMotionKey) + "." + inner.Key;
    if (auto nul = NulInText(name, key, inner.What == Member::Kind::kScalar ? &inner.Scalar : nullptr)) return *nul;
    const std::string shown = inner.What == Member::Kind::kObject  ? "{...}"
                              : inner.What == Member::Kind::kArray ? "[...]"
                                                                   : Shown(inner.Scalar);
    if (inner.Key == kMotionScaleKey) {
      if (inner.What != Member::Kind::kScalar || !inner.Scalar.is_number())
        return Refused(ErrorCode::kSettingsWrongType, name, key, shown);
      continue;
    }
    if (inner.Key == kMotionUvKey) {
      if (inner.What != Member::Kind::kArray) return Refused(ErrorCode::kSettingsWrongType, name, key, shown);
      continue;
    }
    const Parameter* p = FindByKey(key);
    if (p == nullptr) return Refused(ErrorCode::kSettingsUnknownKey, name, key, shown);
    const auto v = inner.What == Member::Kind::kScalar ? FromJson(*p, inner.Scalar) : std::nullopt;
    if (!v) return Refused(ErrorCode::kSettingsWrongType, name, key, shown);
    if (!InRange(*p, *v, true)) return Refused(ErrorCode::kSettingsOutOfRange, name, key, shown);
    p->Set(read, *v);
  }
  return Status::Success();
}

// The ocean's object: each member one of its parameters.
Status ReadOceanObject(const Member& m, TextureSettings& read, const std::string& name) {
  for (const Member::Inner& inner : m.Members) {
    const std::string key = std::string(kOceanKey) + "." + inner.Key;
    const std::string shown = inner.What == Member::Kind::kObject  ? "{...}"
                              : inner.What == Member::Kind::kArray ? "[...]"
                                                                   : Shown(inner.Scalar);
    const Parameter* p = FindByKey(key);
    if (p == nullptr) return Refused(ErrorCode::kSettingsUnknownKey, name, key, shown);
    const auto v = inner.What == Member::Kind::kScalar ? FromJson(*p, inner.Scalar) : std::nullopt;
    if (!v) return Refused(ErrorCode::kSettingsWrongType, name, key, shown);
    if (!InRange(*p, *v, true)) return Refused(ErrorCode::kSettingsOutOfRange, name, key, shown);
    p->Set(read, *v);
  }
  return Status::Success();
}

Status ReadChecked(const std::string& text, TextureSettings& settings, const std::string& name) {
  if (text.size() > kSettingsFileCap) {
    return Status::Failure(Error(ErrorCode::kSettingsTooLarge).At(name).Bytes(kSettingsFileCap, 0));
  }
  if (LooksLikeUtf16(text)) return Refused(ErrorCode::kSettingsUtf16, name);
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
    return Status::Failure(Error(ErrorCode::kSettingsNulByte).At(name).Counted(std::int64_t(nul)));
  }
  if (const std::size_t bad = FirstNonUtf8(text); bad != std::string::npos) {
    return Status::Failure(Error(ErrorCode::kSettingsNotUtf8).At(name).Counted(std::int64_t(bad)));
  }
  if (const std::size_t deep = FirstTooDeep(text, kSettingsNestingLimit); deep != std::string::npos) {
    const auto [line, column] = LineAndColumn(text, deep);
    return Status::Failure(
        Error(ErrorCode::kSettingsTooDeep).At(name).Counted(kSettingsNestingLimit).Sized(line, column));
  }

  TopLevelMembers members(kSettingsNestingLimit);
  Json::sax_parse(text, &members);
  if (members.TooDeep) {
    // The scan above finds every such text first; kept for a reader that
    // counts differently.
    return Status::Failure(Error(ErrorCode::kSettingsTooDeep).At(name).Counted(kSettingsNestingLimit));
  }
  if (members.Failed) {
    // 406: a number beyond a double (1e309), which JSON's grammar allows.
    if (members.ErrorId == 406) {
      Status s = RefusedAt(ErrorCode::kSettingsNumberTooLarge, name, text, members.ErrorOffset);
      Error e = s.Details();
      e.Found = members.ErrorToken;
      e.LibraryText = members.ErrorWords;
      return Status::Failure(std::move(e));
    }
    const auto [line, column] = LineAndColumn(text, members.ErrorOffset);
    return Status::Failure(
        Error(ErrorCode::kSettingsNotJson).At(name).Sized(line, column).Library(members.ErrorWords));
  }
  if (!members.RootIsObject) return Refused(ErrorCode::kSettingsNotAnObject, name);

  TextureSettings read = settings;
  for (const Member& m : members.Members) {
    const std::string& key = m.Key;
    if (auto nul = NulInText(name, key, m.What == Member::Kind::kScalar ? &m.Scalar : nullptr)) return *nul;
    const std::string shown = m.What == Member::Kind::kObject  ? (m.Filled ? "{...}" : "{}")
                              : m.What == Member::Kind::kArray ? (m.Filled ? "[...]" : "[]")
                                                               : Shown(m.Scalar);
    if (key == kMotionKey) {
      if (m.What != Member::Kind::kObject) return Refused(ErrorCode::kSettingsWrongType, name, key, shown);
      if (Status s = ReadMotionObject(m, read, name); !s) return s;
      continue;
    }
    if (key == kOceanKey) {
      if (m.What != Member::Kind::kObject) return Refused(ErrorCode::kSettingsWrongType, name, key, shown);
      if (Status s = ReadOceanObject(m, read, name); !s) return s;
      continue;
    }
    // Written for importers and people; read back without a meaning.
    switch (MetadataKeyTakes(key)) {
      case MetadataValue::kText:
        if (m.What != Member::Kind::kScalar || !m.Scalar.is_string())
          return Refused(ErrorCode::kSettingsWrongType, name, key, shown);
        continue;
      case MetadataValue::kObject:
        if (m.What != Member::Kind::kObject) return Refused(ErrorCode::kSettingsWrongType, name, key, shown);
        continue;
      case MetadataValue::kNone:
        break;
    }
    const Parameter* p = key.find('.') == std::string::npos ? FindByKey(key) : nullptr;
    if (p == nullptr) return Refused(ErrorCode::kSettingsUnknownKey, name, key, shown);
    const auto v = m.What == Member::Kind::kScalar ? FromJson(*p, m.Scalar) : std::nullopt;
    if (!v) return Refused(ErrorCode::kSettingsWrongType, name, key, shown);
    if (!InRange(*p, *v, true)) return Refused(ErrorCode::kSettingsOutOfRange, name, key, shown);
    p->Set(read, *v);
  }
  settings = std::move(read);
  return Status::Success();
}

}  // namespace

MetadataValue MetadataKeyTakes(const std::string& key) {
  if (key == kProgramKey || key == kVersionKey) return MetadataValue::kText;
  if (key == kSheetKey || key == kMotionKey || key == kNormalMapKey) return MetadataValue::kObject;
  return MetadataValue::kNone;
}

Status ReadSettingsText(const std::string& text, TextureSettings& settings, const std::string& name) {
  try {
    return ReadChecked(text, settings, name);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kUnnamed);
  }
}

Status ReadSettingsFile(const std::string& path, TextureSettings& settings, const CancelToken& cancel) {
  const auto unreadable = [&path](int error) {
    return Status::Failure(Error(ErrorCode::kSettingsUnreadable).At(path).System(error));
  };
  // Not blocking on open: a pipe without a writer reads as empty instead of
  // waiting for one; a pipe whose writer sends nothing is waited for only
  // until cancel.
  const int fd = OpenForReading(path.c_str(), cancel);
  if (fd < 0) return unreadable(errno);
  std::string text;
  int error = 0;
  try {
    // At most one byte past the cap: that byte is enough to refuse the file,
    // whatever it is (/dev/zero, a pipe that never ends, a huge sparse file).
    char buffer[65536];
    while (text.size() <= kSettingsFileCap) {
      const std::size_t want = std::min(sizeof buffer, kSettingsFileCap + 1 - text.size());
      const ssize_t n = ReadWaiting(fd, buffer, want, cancel);
      if (n < 0) {
        error = errno != 0 ? errno : EIO;
        break;
      }
      if (n == 0) break;
      text.append(buffer, std::size_t(n));
    }
  } catch (const std::bad_alloc&) {
    ::close(fd);
    return OutOfMemory(MemoryUse::kUnnamed);
  }
  ::close(fd);
  if (error == ECANCELED) return Cancelled();
  if (error != 0) return unreadable(error);
  return ReadSettingsText(text, settings, path);
}

Status CheckSettingsConflict(const TextureSettings& settings, const std::string& path) {
  const auto conflict = FindConflict(settings);
  if (!conflict) return Status::Success();
  return Status::Failure(Error(ErrorCode::kSettingsConflict).At(path).Keyed(conflict->Key));
}

std::string SettingsText(const TextureSettings& settings, double motionScale, double steepestSlope) {
  Json j;
  j[kProgramKey] = kProgram;
  j[kVersionKey] = kVersion;
  for (const Parameter& p : Parameters()) {
    // Keys with a dot belong to an object of their own, written below.
    if (p.Key != nullptr && std::string(p.Key).find('.') == std::string::npos && std::string(p.Key) != kModelKey)
      j[p.Key] = ToJson(p.Get(settings));
  }
  if (settings.Pipeline.Model == WaterModel::kOcean) {
    j[kModelKey] = "ocean";
    Json ocean;
    const std::string prefix = std::string(kOceanKey) + ".";
    for (const Parameter& p : Parameters())
      if (p.Key != nullptr && std::string(p.Key).rfind(prefix, 0) == 0)
        ocean[std::string(p.Key).substr(prefix.size())] = ToJson(p.Get(settings));
    j[kOceanKey] = ocean;
  }
  const int frames = settings.Pipeline.Water.Frames;
  const SheetShape shape = SheetShapeOf(settings.Export, frames);
  Json sheet;
  sheet["frame_width"] = settings.Pipeline.Water.Width;
  sheet["frame_height"] = settings.Pipeline.Water.Height;
  sheet["frame_count"] = frames;
  sheet["columns"] = shape.Columns;
  sheet["rows"] = shape.Rows;
  sheet["frames_per_second"] = settings.Export.PreviewFps;
  // Where a shader finds frame i: frame 0's rectangle moved by
  // (i mod columns, i div columns) cell pitches, in texels and in UV of the
  // whole picture (u right, v down from the top-left).
  const SheetGeometry g =
      SheetGeometryOf(settings.Export, settings.Pipeline.Water.Width, settings.Pipeline.Water.Height, frames);
  const double sheetWidth = double(g.SheetWidth()), sheetHeight = double(g.SheetHeight());
  sheet["gutter"] = g.Gutter;
  sheet["cell_pitch_texels"] = Json::array({g.PitchX(), g.PitchY()});
  sheet["frame_rect_texels"] = Json::array({g.Gutter, g.Gutter, g.Width, g.Height});
  sheet["cell_pitch_uv"] = Json::array({g.PitchX() / sheetWidth, g.PitchY() / sheetHeight});
  sheet["frame_rect_uv"] = Json::array(
      {g.Gutter / sheetWidth, g.Gutter / sheetHeight, g.Width / sheetWidth, g.Height / sheetHeight});
  j[kSheetKey] = sheet;
  if (settings.Export.MotionVectors) {
    Json motion;
    motion[kMotionScaleKey] = motionScale;
    motion[kMotionUvKey] = Json::array({motionScale / double(settings.Pipeline.Water.Width),
                                        motionScale / double(settings.Pipeline.Water.Height)});
    motion["y"] = settings.Export.MotionYAxis == MotionY::kUp ? "up" : "down";
    motion["depth"] = settings.Export.MotionDepth;
    motion["kind"] = settings.Export.MotionVectorKind == MotionKind::kSteps ? "steps" : "fit";
    j[kMotionKey] = motion;
  }
  if (settings.Pipeline.Draw.Mode == DrawMode::kNormalMap && steepestSlope > 0) {
    Json normals;
    normals["steepest_slope"] = steepestSlope;
    normals["scale"] = settings.Pipeline.Draw.Strength / (std::sqrt(2.0) * steepestSlope);
    j[kNormalMapKey] = normals;
  }
  // A file name that is not UTF-8 text gets U+FFFD in place of its bad
  // bytes rather than making the whole file fail.
  return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

Status WriteSettingsFile(const std::string& path, const TextureSettings& settings, double motionScale,
                         double steepestSlope) {
  const std::string text = SettingsText(settings, motionScale, steepestSlope);
  return WriteFileAtomically(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace vundral::settings
