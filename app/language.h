// The language of the desktop program's interface. German on every system,
// whatever the locale says, unless --lang or VUNDRAL_LANG asks for English.
#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>

#include <optional>

#include "messages/translation.h"

namespace vundral::app {

// "de" or "en"; nullopt for anything else.
std::optional<gui::Language> LanguageNamed(const QString& name);

struct LanguageChoice {
  std::optional<gui::Language> Language;  // nullopt: Error says why
  QString Error;
  bool Help = false;     // --help or -h
  bool Version = false;  // --version
  QString Unknown;       // the first argument that is no option of the program
  // The language for messages about the command line: the one asked for
  // when it is valid, else German.
  gui::Language MessageLanguage = gui::Language::kGerman;
};
// The language the program's arguments ask for (--lang de|en, --lang=de|en);
// without --lang the environment's VUNDRAL_LANG; without either German. An
// unknown argument makes Language nullopt, with Error in MessageLanguage.
LanguageChoice ChooseLanguage(const QStringList& arguments, const QString& environment);

// The interface's language. Words() is the program's translation, a value
// that main hands to the toolkit and to the Program: the program's texts
// from vundral_en.qm (built into the program), read through a translator of
// its own that is never installed. Qt's own texts (the buttons and labels
// of its standard dialogs: qtbase_de.qm or qtbase_en.qm from Qt's
// translations folder) are Qt's business: they come only through a
// translator installed in the QApplication, so that one is installed while
// this lives. Made before the first widget, so that every Qt dialog gets
// them; removed when destroyed.
class InterfaceLanguage {
 public:
  explicit InterfaceLanguage(gui::Language language);
  ~InterfaceLanguage();
  InterfaceLanguage(const InterfaceLanguage&) = delete;
  InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;

  // The program's texts in this language; the value holds what it reads and
  // stays valid after this is gone.
  const gui::Translation& Words() const { return words_; }
  // Whether Qt's own translation was found (Debian: qt6-translations-l10n);
  // without it Qt's dialogs speak English.
  bool QtTextsLoaded() const { return qtLoaded_; }

 private:
  QTranslator qt_;
  bool qtLoaded_ = false;
  gui::Translation words_;
};

}  // namespace vundral::app
