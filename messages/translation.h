// The language of the user interface, and the one hook through which every
// text the user reads is translated.
//
// How to add a text the user reads (ui/ or platform/qt/):
//   1. Write it in German, wrapped as gui::Tr("Context", "Deutscher Text"),
//      the context being the class (or file) that shows it. Values go in as
//      %1, %2 ... and are filled in with gui::Arg after translating:
//        gui::Arg(gui::Tr("TMenu", "Die Datei \"%1\" ..."), {path})
//      The text must be a literal in the call, so that lupdate finds it.
//   2. Run scripts/update-translations.sh: lupdate adds the text to
//      messages/translations/vundral_en.ts (it knows Tr as an alias of translate).
//   3. Write the English text into that entry (in Qt Linguist or by hand,
//      removing type="unfinished"). The build turns the .ts file into a .qm
//      resource inside the program; tests/app/translation_test.cpp fails
//      while a text has no English translation.
// Numbers shown in a text go through gui::DecimalText, so that German shows
// 160,0 where English shows 160.0.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

namespace vundral::gui {

enum class Language { kGerman, kEnglish };

// Looks up the translation of a German source text in its context.
using TranslateFunction = std::function<std::string(const char* context, const char* german)>;

struct Translation {
  Language Current = Language::kGerman;
  // Empty: the German source texts are shown as they are.
  TranslateFunction Translate;
};

// The process-wide translation; a toolkit backend installs it at start-up.
inline Translation& CurrentTranslation() {
  static Translation translation;
  return translation;
}
inline void InstallTranslation(Translation translation) { CurrentTranslation() = std::move(translation); }

// A translation for the calling thread only, in force while the guard lives:
// the command-line tool makes its English messages with the same text
// functions as the desktop program, without touching the process-wide one.
inline const Translation*& ThreadTranslation() {
  thread_local const Translation* translation = nullptr;
  return translation;
}
class ScopedThreadTranslation {
 public:
  explicit ScopedThreadTranslation(const Translation& translation) : previous_(ThreadTranslation()) {
    ThreadTranslation() = &translation;
  }
  ~ScopedThreadTranslation() { ThreadTranslation() = previous_; }
  ScopedThreadTranslation(const ScopedThreadTranslation&) = delete;
  ScopedThreadTranslation& operator=(const ScopedThreadTranslation&) = delete;

 private:
  const Translation* previous_;
};

// The translation in force on this thread.
inline const Translation& ActiveTranslation() {
  const Translation* own = ThreadTranslation();
  return own != nullptr ? *own : CurrentTranslation();
}
inline Language InterfaceLanguage() { return ActiveTranslation().Current; }

// The text in the interface's language.
inline std::string Tr(const char* context, const char* german) {
  const Translation& translation = ActiveTranslation();
  return translation.Translate ? translation.Translate(context, german) : std::string(german);
}

// The text with %1, %2 ... replaced by the values, in one pass (a value that
// itself holds "%2" stays as it is).
inline std::string Arg(const std::string& text, std::initializer_list<std::string> values) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    const std::size_t index = std::size_t(next - '1');
    if (text[i] == '%' && next >= '1' && next <= '9' && index < values.size()) {
      out += *(values.begin() + index);
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A decimal number in the interface's language: "160,0" in German, "160.0"
// in English. number is written with a point, as std::to_chars writes it.
inline std::string DecimalText(std::string number) {
  if (InterfaceLanguage() == Language::kGerman) {
    for (char& c : number) {
      if (c == '.') c = ',';
    }
  }
  return number;
}

}  // namespace vundral::gui
