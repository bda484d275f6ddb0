// The text of an error in the language it is asked in: the one text function
// for the desktop program's messages and the command-line tool's. The
// German texts are the sources (words.Tr, context "ErrorText" and
// "SettingsFile"); English comes from messages/translations/vundral_en.ts, through
// the program's translation (app/language.h, from the .qm file) and through a
// table made from the same file at build time in the tool
// (app/cli/error_text.h). Covers every code of
// core/status.h.
#pragma once

#include <string>

#include "core/status.h"
#include "messages/translation.h"

namespace vundral::ui {

// A reason to follow a sentence's colon, in words' language: lower-case
// words, numbers in the language's format, system reasons from the C
// library's catalogue. A file error about namedPath (the file the sentence
// already names) gives just its reason. A refused settings file (the
// kSettings* codes) is a whole sentence naming the file. A library's own
// words (libpng, libwebp, the JSON reader ...) never appear here:
// ErrorDetail gives them.
std::string ErrorText(const gui::Translation& words, const Error& error, const std::string& namedPath = {});
// Empty for a success.
std::string ErrorText(const gui::Translation& words, const Status& status, const std::string& namedPath = {});
template <class T>
std::string ErrorText(const gui::Translation& words, const Expected<T>& result, const std::string& namedPath = {}) {
  return ErrorText(words, result.AsStatus(), namedPath);
}

// A line for below the message with the first library text the error holds
// ("Meldung der Bibliothek: ..."); empty when it holds none.
std::string ErrorDetail(const gui::Translation& words, const Status& status);
// The sentence, and below it ErrorDetail's line when there is one: the text
// of a message box.
std::string WithDetail(const gui::Translation& words, const std::string& sentence, const Status& status);
template <class T>
std::string WithDetail(const gui::Translation& words, const std::string& sentence, const Expected<T>& result) {
  return WithDetail(words, sentence, result.AsStatus());
}

// A byte count such as "160,0 GiB" (German) or "160.0 GiB" (English).
std::string ByteCountText(const gui::Translation& words, std::uint64_t bytes);

}  // namespace vundral::ui
