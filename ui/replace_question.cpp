#include "ui/replace_question.h"

#include <filesystem>

namespace vundral::ui {
namespace {

// More names would make the question taller than a small screen.
constexpr std::size_t kListed = 5;

std::string NameOf(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return name.empty() ? path : name;
}

}  // namespace

std::vector<std::string> ExistingFiles(const std::vector<std::string>& paths) {
  std::vector<std::string> existing;
  for (const std::string& path : paths) {
    std::error_code error;
    // symlink_status: a dangling link is replaced as well.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) existing.push_back(path);
  }
  return existing;
}

std::string ReplaceQuestion(const std::vector<std::string>& existing) {
  if (existing.size() == 1) {
    return "Die Datei \"" + NameOf(existing[0]) + "\" gibt es bereits.\nSoll sie ersetzt werden?";
  }
  std::string text = "Diese " + std::to_string(existing.size()) + " Dateien gibt es bereits:\n";
  const std::size_t listed = existing.size() <= kListed + 1 ? existing.size() : kListed;
  for (std::size_t i = 0; i < listed; ++i) text += NameOf(existing[i]) + "\n";
  if (listed < existing.size()) text += "und " + std::to_string(existing.size() - listed) + " weitere\n";
  return text + "Sollen sie ersetzt werden?";
}

}  // namespace vundral::ui
