// Fuzzes the settings-file reader with any text. Whatever it is, the reader
// answers with a problem that names a key where its kind has one, or with
// settings whose every value is in its documented range; such settings
// written and read again come back unchanged. It never throws.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "settings/parameters.h"
#include "settings/settings_file.h"

namespace {

using namespace vundral;
using namespace vundral::settings;

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TextureSettings read;
  const auto problem = ReadSettingsText(text, read);
  if (problem) {
    using Kind = SettingsProblem::Kind;
    const bool namesKey =
        problem->What == Kind::kUnknownKey || problem->What == Kind::kWrongType || problem->What == Kind::kOutOfRange;
    Require(problem->What != Kind::kUnreadable, "text is never unreadable");
    Require(!namesKey || !problem->Key.empty() || text.find("\"\"") != std::string::npos, "key problems name it");
    const std::string message = EnglishText(*problem, "f.json");
    Require(message.rfind("f.json", 0) == 0 || message.find("f.json") != std::string::npos, "message names the file");
    return 0;
  }
  for (const Parameter& p : Parameters()) {
    if (p.Key == nullptr) continue;
    Require(InRange(p, p.Get(read), true), "every value in range");
  }
  TextureSettings again;
  Require(!ReadSettingsText(SettingsText(read), again), "written settings read back");
  for (const Parameter& p : Parameters()) {
    if (p.Key == nullptr) continue;
    Require(p.Get(again) == p.Get(read), "written settings come back unchanged");
  }
  return 0;
}
