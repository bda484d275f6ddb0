/*
 * Decides which paths ReadThen sends to the background job, and writes the status text shown while
 * they are read.
 */
#include "ui/reading_job.h"

#include <sys/stat.h>

#include "messages/translation.h"

namespace vundral::ui {

bool MayKeepReaderWaiting(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

std::string ReadingMessage(const gui::Translation& words, const std::string& path) {
  return gui::Arg(words.Tr("ReadingJob", "Lese „%1“ …"), {path});
}

}  // namespace vundral::ui
