// The operating system's text for an errno value, in the interface's
// language: German from the C library's German catalogue (Debian:
// libc-l10n) under the de_DE.UTF-8 locale, English from the C locale. When
// the German locale is missing, the German text says so with the error's
// number rather than showing an English sentence in a German message.
#pragma once

#include <string>

#include "messages/translation.h"

namespace vundral::ui {

std::string SystemReason(int errorNumber, gui::Language language);

}  // namespace vundral::ui
