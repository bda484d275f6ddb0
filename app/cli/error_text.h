// The English text of an error, for the command-line tool's messages: the
// desktop program's text function (messages/error_text.h) with the English of
// messages/translations/vundral_en.ts, so the tool and the program's English
// interface say the same words.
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
// "library message: ..." with the first library text the error holds, for a
// line of its own below the message; empty when there is none.
std::string EnglishDetail(const Status& status);

}  // namespace vundral
