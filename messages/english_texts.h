// The English texts of messages/translations/vundral_en.ts without Qt: a table
// made from that file at build time (cmake/TsToTable.cmake). The desktop
// program reads the same file through Qt's translator; the command-line tool
// makes its messages with messages/error_text.h under this translation, so both
// programs say the same English words and there is one place to change them.
#pragma once

#include <cstddef>

#include "messages/translation.h"

namespace vundral::ui {

struct EnglishEntry {
  const char* Context;
  const char* German;
  const char* English;
};
// Every finished translation of the file, in its order.
extern const EnglishEntry kEnglishEntries[];
extern const std::size_t kEnglishEntryCount;

// The English text of a German source text in its context; the German text
// itself when the file has no finished translation of it.
std::string EnglishFor(const char* context, const char* german);
// English through the table: the command-line tool's words.
const gui::Translation& EnglishTranslation();

}  // namespace vundral::ui
