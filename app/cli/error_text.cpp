/*
 * Wraps the desktop program's error-text functions with its English translation, so that the
 * command-line messages use the interface's English words.
 */
#include "app/cli/error_text.h"

#include "messages/translation.h"
#include "messages/english_texts.h"
#include "messages/error_text.h"
#include "messages/system_reason.h"

namespace vundral {

std::string EnglishSystemReason(int errorNumber) { return ui::SystemReason(errorNumber, gui::Language::kEnglish); }

std::string EnglishText(const Error& e) {
  return ui::ErrorText(ui::EnglishTranslation(), e);
}

// A success gives the empty text without calling Details.
std::string EnglishText(const Status& status) { return status.Ok() ? std::string() : EnglishText(status.Details()); }

std::string EnglishDetail(const Status& status) {
  return ui::ErrorDetail(ui::EnglishTranslation(), status);
}

}  // namespace vundral
