// The text of an error in the interface's language, for the desktop
// program's messages. The German texts are the sources (gui::Tr, context
// "ErrorText"); English comes from the program's translation. The English
// text of the command-line tool is app/cli/error_text.h. Both cover every
// code of core/status.h.
#pragma once

#include <string>

#include "core/status.h"

namespace vundral::ui {

// A reason to follow a sentence's colon: lower-case words, numbers in the
// interface's format, system reasons from the C library's catalogue. A
// file error about namedPath (the file the sentence already names) gives
// just its reason.
std::string ErrorText(const Error& error, const std::string& namedPath = {});
// Empty for a success.
std::string ErrorText(const Status& status, const std::string& namedPath = {});
template <class T>
std::string ErrorText(const Expected<T>& result, const std::string& namedPath = {}) {
  return ErrorText(result.AsStatus(), namedPath);
}

// A byte count such as "160,0 GiB" (German) or "160.0 GiB" (English).
std::string ByteCountText(std::uint64_t bytes);

}  // namespace vundral::ui
