// Fuzzes the settings-file reader with any text. Whatever it is, the reader
// answers with an error that names a key where its kind has one, or with
// settings whose every value is in its documented range; such settings
// written and read again come back unchanged. It never throws.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/cli/error_text.h"
#include "model/parameters.h"
#include "export/settings_file.h"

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
  const Status outcome = ReadSettingsText(text, read, "f.json");
  if (!outcome) {
    const Error& problem = outcome.Details();
    const bool namesKey = problem.Code == ErrorCode::kSettingsUnknownKey ||
                          problem.Code == ErrorCode::kSettingsWrongType || problem.Code == ErrorCode::kSettingsOutOfRange;
    Require(problem.Code != ErrorCode::kSettingsUnreadable, "text is never unreadable");
    Require(!namesKey || !problem.Key.empty() || text.find("\"\"") != std::string::npos, "key problems name it");
    if (problem.Code != ErrorCode::kOutOfMemory) {
      const std::string message = EnglishText(outcome);
      Require(message.find("f.json") != std::string::npos, "message names the file");
    }
    return 0;
  }
  for (const Parameter& p : Parameters()) {
    if (p.Key == nullptr) continue;
    Require(InRange(p, p.Get(read), true), "every value in range");
  }
  TextureSettings again;
  Require(ReadSettingsText(SettingsText(read), again).Ok(), "written settings read back");
  for (const Parameter& p : Parameters()) {
    if (p.Key == nullptr) continue;
    Require(p.Get(again) == p.Get(read), "written settings come back unchanged");
  }
  return 0;
}
