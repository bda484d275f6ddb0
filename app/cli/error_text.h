// The English text of an error, for the command-line tool's messages. The
// German one for the desktop program is ui/error_text.h; both cover every
// code of core/status.h.
#pragma once

#include <string>

#include "core/status.h"

namespace vundral {

// The operating system's English text for an errno value (thread-safe).
std::string EnglishSystemReason(int errorNumber);

std::string EnglishText(const Error& error);
// Empty for a success.
std::string EnglishText(const Status& status);
template <class T>
std::string EnglishText(const Expected<T>& result) {
  return EnglishText(result.AsStatus());
}

}  // namespace vundral
