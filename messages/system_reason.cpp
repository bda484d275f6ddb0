#include "messages/system_reason.h"

#include <locale.h>
#include <string.h>

namespace vundral::ui {
namespace {

// Made once and kept for the program's life; (locale_t)0 when missing.
// Messages and character set: the catalogue's umlauts come out as UTF-8.
locale_t LocaleNamed(const char* name) {
  return newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, name, locale_t(nullptr));
}

locale_t GermanLocale() {
  static const locale_t german = [] {
    locale_t locale = LocaleNamed("de_DE.UTF-8");
    return locale != locale_t(nullptr) ? locale : LocaleNamed("de_DE.utf8");
  }();
  return german;
}

locale_t EnglishLocale() {
  static const locale_t english = LocaleNamed("C");
  return english;
}

// strerror_l with a locale whose catalogue is not installed gives the
// English text; that is told apart by comparing with the C locale's.
std::string Text(int errorNumber, locale_t locale) { return strerror_l(errorNumber, locale); }

}  // namespace

std::string SystemReason(int errorNumber, gui::Language language) {
  const std::string english = Text(errorNumber, EnglishLocale());
  if (language == gui::Language::kEnglish) return english;
  const locale_t german = GermanLocale();
  if (german != locale_t(nullptr)) {
    std::string text = Text(errorNumber, german);
    if (text != english) return text;
  }
  return "Systemfehler " + std::to_string(errorNumber);
}

}  // namespace vundral::ui
