// The German text of an error, for the desktop program's messages. The
// English one for the command-line tool is app/cli/error_text.h; both cover
// every code of core/status.h. A later English interface translates these
// texts through the toolkit, not through a second table here.
#pragma once

#include <string>

#include "core/status.h"

namespace vundral::ui {

// The operating system's text for an errno value (thread-safe). The one place
// that decides in which language a system reason is shown.
std::string GermanSystemReason(int errorNumber);

std::string GermanText(const Error& error);
// Empty for a success.
std::string GermanText(const Status& status);
template <class T>
std::string GermanText(const Expected<T>& result) {
  return GermanText(result.AsStatus());
}

}  // namespace vundral::ui
