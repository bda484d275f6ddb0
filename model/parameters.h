// The one table of a texture's parameters. Each is declared once, with its
// command-line flag, its settings-file key, its kind and range, its default
// and its help text; the command-line parser, --help, the settings-file
// reader and writer and the range checks all work from this table, so a new
// parameter is added here and where it is used.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "model/texture_settings.h"

namespace vundral::settings {

enum class ValueKind {
  kInteger,   // whole numbers from Min to Max (or one of Choices)
  kReal,      // finite reals from Min to Max
  kChoice,    // one of Choices, as text
  kColor,     // "#RRGGBB" (the command line also takes "RRGGBB")
  kFileName,  // any text; on the command line not empty
  kSwitch,    // a flag without a value (command line only)
};

// A parameter's value: integers (and switches, 0 or 1) as long long, reals
// as double, choices, colours and file names as text.
using Value = std::variant<long long, double, std::string>;

struct Parameter {
  const char* Flag;       // "--width"
  const char* Key;        // "width"; null: not kept in settings files
  const char* ValueName;  // "N", shown by --help
  ValueKind Kind;
  double Min = 0;
  double Max = 0;
  std::vector<const char*> Choices;  // kChoice; for kInteger the only values allowed
  const char* Default;               // as --help shows it; null: none
  const char* Help;
  // Settings files may say 0 for "automatic", which the command line leaves
  // out instead (the grid's columns).
  bool FileTakesZero = false;
  Value (*Get)(const TextureSettings&);
  // Stores a value that Check accepted.
  void (*Set)(TextureSettings&, const Value&);
  // Reals: Min itself is refused ("greater than 0").
  bool AboveMin = false;
};

// Every parameter, in the order of --help and of the settings file.
std::span<const Parameter> Parameters();
// The parameter with this flag or key; null when there is none.
const Parameter* FindByFlag(const std::string& flag);
const Parameter* FindByKey(const std::string& key);

// What a parameter accepts, as the end of "takes ...": "an integer from 1 to
// 4096", "a number from 0 to 1", "none, average or gauss", ... inFile: the
// settings file's range (columns take 0 there).
std::string Accepts(const Parameter& p, bool inFile = false);
// The --help line: help text, range and default.
std::string HelpLine(const Parameter& p);

// A command-line text as the parameter's value; nullopt when it is not one
// (malformed or out of range).
std::optional<Value> FromText(const Parameter& p, const std::string& text);
// Whether a value of the right kind lies within the range or choices.
bool InRange(const Parameter& p, const Value& v, bool inFile = false);

// A combination of values that no single range forbids but the run cannot
// make: the reference mode without a picture, 16 bits or OpenEXR outside the
// heightmap and caustics modes, 16 bits in OpenEXR. The flag of the parameter at fault and the complete reason.
struct Conflict {
  const char* Flag;
  const char* Key;
  std::string Reason;  // "--mode reference needs --reference FILE"
};
std::optional<Conflict> FindConflict(const TextureSettings& s);

}  // namespace vundral::settings
