// A language as a value (Translation), through which every text the user
// reads is translated. There is no process-wide language: whoever makes
// words is handed the Translation to make them in (ui/: the Program's
// Words; platform/qt: the toolkit's Words(); messages/: a parameter).
//
// How to add a text the user reads (ui/, platform/qt/ or messages/):
//   1. Write it in German, wrapped as words.Tr("Context", "Deutscher Text")
//      (in ui/ program_.Words.Tr(...)), the context being the class (or
//      file) that shows it. Values go in as %1, %2 ... and are filled in
//      with gui::Arg after translating:
//        gui::Arg(program_.Words.Tr("TMenu", "Die Datei \"%1\" ..."), {path})
//      The text must be a literal in the call, so that lupdate finds it.
//   2. Run scripts/update-translations.sh: lupdate adds the text to
//      messages/translations/vundral_en.ts (it knows Tr as an alias of translate).
//   3. Write the English text into that entry (in Qt Linguist or by hand,
//      removing type="unfinished"). The build turns the .ts file into a .qm
//      resource inside the program; tests/app/translation_test.cpp fails
//      while a text has no English translation.
// Numbers shown in a text go through words.Decimal, so that German shows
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

// A language and how to put a German source text into it: a value, handed
// to whoever makes words. The command-line tool makes its English messages
// with its own (ui::EnglishTranslation); the desktop program makes one at
// start-up from --lang (app/language.h) and hands it to the toolkit and to
// the Program.
struct Translation {
  Language Current = Language::kGerman;
  // Empty: the German source texts are shown as they are.
  TranslateFunction Translate;

  // The text in this language. The German text must be a literal in the
  // call (words.Tr("Context", "Deutscher Text")), so that lupdate finds it.
  std::string Tr(const char* context, const char* german) const {
    return Translate ? Translate(context, german) : std::string(german);
  }
  // A decimal number in this language: "160,0" in German, "160.0" in
  // English. number is written with a point, as std::to_chars writes it.
  std::string Decimal(std::string number) const {
    if (Current == Language::kGerman) {
      for (char& c : number) {
        if (c == '.') c = ',';
      }
    }
    return number;
  }
};

// The German source texts as they are.
inline const Translation& GermanTranslation() {
  static const Translation german;
  return german;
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

}  // namespace vundral::gui
