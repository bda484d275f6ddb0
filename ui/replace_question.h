// Before an export writes its files: which of them exist already, and the
// one question that asks whether to replace them.
#pragma once

#include <string>
#include <vector>

#include "messages/translation.h"

namespace vundral::ui {

// The paths, in their order, that name an existing file (or anything else
// that is there and would be replaced).
std::vector<std::string> ExistingFiles(const std::vector<std::string>& paths);

// The question about the existing files: their names, the first few of
// them and how many more when there are many; in words' language.
std::string ReplaceQuestion(const gui::Translation& words, const std::vector<std::string>& existing);

}  // namespace vundral::ui
