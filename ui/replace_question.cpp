/*
 * Finds which export targets already exist and builds the localised question about replacing them,
 * listing only a few names.
 */
#include "ui/replace_question.h"

#include <filesystem>

#include "messages/translation.h"

namespace vundral::ui {
namespace {

// More names would make the question taller than a small screen.
constexpr std::size_t kListed = 5;

std::string NameOf(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  // A path ending in a separator has no file name, so the whole path is shown instead.
  return name.empty() ? path : name;
}

}  // namespace

std::vector<std::string> ExistingFiles(const std::vector<std::string>& paths) {
  std::vector<std::string> existing;
  for (const std::string& path : paths) {
    // The error_code overload reports a failure instead of throwing; a path whose status cannot be
    // read is not counted as existing.
    std::error_code error;
    // symlink_status: a dangling link is replaced as well.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) existing.push_back(path);
  }
  return existing;
}

std::string ReplaceQuestion(const gui::Translation& words, const std::vector<std::string>& existing) {
  using gui::Arg;
  if (existing.size() == 1) {
    return Arg(words.Tr("ReplaceQuestion", "Die Datei \"%1\" gibt es bereits.\nSoll sie ersetzt werden?"),
               {NameOf(existing[0])});
  }
  // Six names are all listed, because a "one more" line would take the sixth name's place. From
  // seven on, five are listed, followed by a line such as "und 2 weitere".
  const std::size_t listed = existing.size() <= kListed + 1 ? existing.size() : kListed;
  std::string names;
  for (std::size_t i = 0; i < listed; ++i) names += NameOf(existing[i]) + "\n";
  if (listed < existing.size()) {
    names += Arg(words.Tr("ReplaceQuestion", "und %1 weitere"), {std::to_string(existing.size() - listed)}) + "\n";
  }
  return Arg(words.Tr("ReplaceQuestion", "Diese %1 Dateien gibt es bereits:\n%2Sollen sie ersetzt werden?"),
             {std::to_string(existing.size()), names});
}

}  // namespace vundral::ui
