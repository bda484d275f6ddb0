/*
 * Turns TextureSettings into a JSON text and back. SettingsText walks the parameter table, writing
 * each parameter that has a key, then the program, version and a sheet object describing the
 * picture geometry. ReadSettingsText parses the text and checks each key against the same table
 * through FindByKey, FromJson and InRange. Accepted values go into a copy, which replaces the
 * caller's settings only when every key passed. ReadSettingsFile only loads the bytes and reports
 * system errors before handing the text on, and EnglishText turns any SettingsProblem into one
 * line.
 */
#include "settings/settings_file.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <system_error>

#include "engine/random_source.h"
#include "engine/sheet_layout.h"
#include "platform/image/atomic_file.h"
#include "settings/parameters.h"

namespace vundral::settings {
namespace {

using Json = nlohmann::ordered_json;

// The three keys that lie outside the parameter table; reading checks only their JSON type and
// ignores their contents.
constexpr const char* kProgramKey = "program";
constexpr const char* kVersionKey = "version";
constexpr const char* kSheetKey = "sheet";
constexpr const char* kProgram = "Vundral";
constexpr const char* kVersion = "1.0";

// The file's value as a parameter value, when its JSON type fits the kind;
// range checks come after.
std::optional<Value> FromJson(const Parameter& p, const Json& j) {
  switch (p.Kind) {
    case ValueKind::kInteger:
      if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        // Unsigned values above 2^62 are clamped to 2^62 before the cast, so a huge value such as
        // 18446744073709551615 stays a large positive number for the range check instead of
        // wrapping to a negative long long.
        return Value((long long)std::min<std::uint64_t>(u, std::uint64_t(1) << 62));
      }
      // Only signed integers reach this line, because unsigned ones returned above; a real such as
      // 2.5 is not accepted for an integer kind.
      if (j.is_number_integer()) return Value(j.get<long long>());
      return std::nullopt;
    case ValueKind::kReal:
      // Any JSON number is taken, so an integer 3 in the file reads as the real 3.0.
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
  // Integers and reals keep their own JSON number types, so FromJson sees them again as the same
  // kinds when the file is read back.
  if (const auto* i = std::get_if<long long>(&v)) return *i;
  if (const auto* r = std::get_if<double>(&v)) return *r;
  return std::get<std::string>(v);
}

// The file's value as it is written there, short enough for one line.
std::string Shown(const Json& j) {
  // A compact dump that replaces invalid UTF-8 instead of throwing; anything over 40 characters
  // becomes its first 37 characters plus "...", which is exactly 40.
  std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

SettingsProblem Problem(SettingsProblem::Kind kind, std::string key, std::string accepts, std::string found,
                        std::string detail = {}) {
  return SettingsProblem{kind, std::move(key), std::move(accepts), std::move(found), std::move(detail)};
}

}  // namespace

// kWrongType and kOutOfRange share one wording because both carry Accepts and Found; the final
// return covers a Kind value outside the listed enumerators.
std::string EnglishText(const SettingsProblem& p, const std::string& path) {
  using Kind = SettingsProblem::Kind;
  switch (p.What) {
    case Kind::kUnreadable:
      return "cannot read the settings file " + path + ": " + p.Detail;
    case Kind::kNotJson:
      return path + ": not a settings file (" + p.Detail + ")";
    case Kind::kNotAnObject:
      return path + ": not a settings file (the JSON is not one object of keys)";
    case Kind::kUnknownKey:
      return path + ": unknown key \"" + p.Key + "\"";
    case Kind::kWrongType:
    case Kind::kOutOfRange:
      return path + ": \"" + p.Key + "\" takes " + p.Accepts + ", not " + p.Found;
  }
  return path + ": not a settings file";
}

std::optional<SettingsProblem> ReadSettingsText(const std::string& text, TextureSettings& settings) {
  using Kind = SettingsProblem::Kind;
  Json j;
  try {
    j = Json::parse(text);
  } catch (const Json::exception& e) {
    // Syntax errors and numbers beyond a double (1e309) alike; "parse error
    // at line 3, column 5: ..." without the library's prefix.
    std::string what = e.what();
    // The text is kept from "parse error" when that phrase is present, otherwise from just after
    // the first "] " that closes the library's bracketed prefix, otherwise whole.
    std::size_t at = what.find("parse error");
    if (at == std::string::npos) at = what.find("] ") == std::string::npos ? std::string::npos : what.find("] ") + 2;
    return Problem(Kind::kNotJson, {}, {}, {}, at == std::string::npos ? what : what.substr(at));
  }
  // A top-level array, string, number or null parses as JSON but is refused here.
  if (!j.is_object()) return Problem(Kind::kNotAnObject, {}, {}, {});

  // A copy is read into, so a bad key late in the file still leaves the caller's settings exactly
  // as they were, even after earlier keys were accepted.
  TextureSettings read = settings;
  // The ordered JSON keeps the file's key order, so the problem reported is the first bad key as
  // written in the file.
  for (const auto& [key, value] : j.items()) {
    // Written for importers and people; read back without a meaning.
    if (key == kProgramKey || key == kVersionKey) {
      if (!value.is_string()) return Problem(Kind::kWrongType, key, "text", Shown(value));
      continue;
    }
    if (key == kSheetKey) {
      if (!value.is_object()) return Problem(Kind::kWrongType, key, "an object", Shown(value));
      continue;
    }
    const Parameter* p = FindByKey(key);
    if (p == nullptr) return Problem(Kind::kUnknownKey, key, {}, Shown(value));
    // The type is checked before the range, so "width": "x" is reported as the wrong type, and
    // "width": 0 is reported as out of range.
    const auto v = FromJson(*p, value);
    if (!v) return Problem(Kind::kWrongType, key, Accepts(*p, true), Shown(value));
    if (!InRange(*p, *v, true)) return Problem(Kind::kOutOfRange, key, Accepts(*p, true), Shown(value));
    p->Set(read, *v);
  }
  settings = std::move(read);
  return std::nullopt;
}

std::optional<SettingsProblem> ReadSettingsFile(const std::string& path, TextureSettings& settings) {
  // Builds a kUnreadable problem whose Detail is the system's message for the error number, and
  // keeps the number itself in SystemError.
  const auto unreadable = [](int error) {
    SettingsProblem problem =
        Problem(SettingsProblem::Kind::kUnreadable, {}, {}, {}, std::generic_category().message(error));
    problem.SystemError = error;
    return problem;
  };
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return unreadable(errno);
  std::string text;
  char buffer[4096];
  int error = 0;
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
    text.append(buffer, n);
    // A short read means either the end of the file or an error, and ferror tells them apart; a
    // file of exactly 4096 bytes ends on a second read that returns 0. EIO stands in when errno is
    // 0, so that an error is never recorded as 0, which would mean success.
    if (n < sizeof buffer) {
      if (std::ferror(file)) error = errno != 0 ? errno : EIO;
      break;
    }
  }
  std::fclose(file);
  if (error != 0) return unreadable(error);
  return ReadSettingsText(text, settings);
}

// ordered_json keeps insertion order, so program and version come first, then the parameters in
// table order, then the sheet; table entries without a key are left out.
std::string SettingsText(const TextureSettings& settings) {
  Json j;
  j[kProgramKey] = kProgram;
  j[kVersionKey] = kVersion;
  for (const Parameter& p : Parameters()) {
    if (p.Key != nullptr) j[p.Key] = ToJson(p.Get(settings));
  }
  const int frames = settings.Pipeline.Water.Frames;
  // The columns and rows come from the export settings together with the frame count, just as the
  // exported pictures are laid out.
  const SheetShape shape = SheetShapeOf(settings.Export, frames);
  Json sheet;
  sheet["frame_width"] = settings.Pipeline.Water.Width;
  sheet["frame_height"] = settings.Pipeline.Water.Height;
  sheet["frame_count"] = frames;
  sheet["columns"] = shape.Columns;
  sheet["rows"] = shape.Rows;
  // Integer division truncates, so a frame time that does not divide 1000 gives a rounded-down
  // rate; 30 ms would give 33.
  sheet["frames_per_second"] = 1000 / kPreviewFrameMilliseconds;
  j[kSheetKey] = sheet;
  // A file name that is not UTF-8 text gets U+FFFD in place of its bad
  // bytes rather than making the whole file fail.
  return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

Status WriteSettingsFile(const std::string& path, const TextureSettings& settings) {
  const std::string text = SettingsText(settings);
  // The text's bytes are passed as they are, including the trailing newline.
  return WriteFileAtomically(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace vundral::settings
