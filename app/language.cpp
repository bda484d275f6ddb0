#include "app/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include <memory>
#include <string>
#include <utility>

#include "messages/command_line_text.h"

namespace vundral::app {

std::optional<gui::Language> LanguageNamed(const QString& name) {
  if (name == QLatin1String("de")) return gui::Language::kGerman;
  if (name == QLatin1String("en")) return gui::Language::kEnglish;
  return std::nullopt;
}

LanguageChoice ChooseLanguage(const QStringList& arguments, const QString& environment) {
  LanguageChoice choice;
  QString asked = environment;
  QString source = QStringLiteral("VUNDRAL_LANG");
  bool langWithoutValue = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--lang")) {
      if (i + 1 >= arguments.size()) {
        langWithoutValue = true;
        break;
      }
      asked = arguments[++i];
      source = QStringLiteral("--lang");
    } else if (argument.startsWith(QLatin1String("--lang="))) {
      asked = argument.mid(7);
      source = QStringLiteral("--lang");
    } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
      choice.Help = true;
    } else if (argument == QLatin1String("--version")) {
      choice.Version = true;
    } else if (choice.Unknown.isEmpty()) {
      choice.Unknown = argument;
    }
  }
  if (langWithoutValue) {
    choice.Error = QStringLiteral("--lang needs a language: de or en");
    return choice;
  }
  std::optional<gui::Language> language = gui::Language::kGerman;
  if (!asked.isEmpty()) language = LanguageNamed(asked);
  if (!language) {
    choice.Error = QStringLiteral("unknown language \"%1\" in %2: use de or en").arg(asked, source);
    return choice;
  }
  choice.MessageLanguage = *language;
  if (!choice.Unknown.isEmpty()) {
    choice.Error = QString::fromStdString(ui::UnknownOptionText(*language, choice.Unknown.toStdString()));
    return choice;
  }
  choice.Language = language;
  return choice;
}

InterfaceLanguage::InterfaceLanguage(gui::Language language) {
  const bool english = language == gui::Language::kEnglish;
  qtLoaded_ = qt_.load(english ? QStringLiteral("qtbase_en") : QStringLiteral("qtbase_de"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  if (qtLoaded_) QCoreApplication::installTranslator(&qt_);
  words_.Current = language;
  // German is the language of the sources: it needs no file of its own, and
  // its texts are shown as they are.
  if (!english) return;
  auto program = std::make_shared<QTranslator>();
  if (!program->load(QStringLiteral(":/i18n/vundral_en.qm"))) return;
  // translate only reads the loaded file: Qt itself calls it from several
  // threads at once (QCoreApplication::translate takes a read lock only), so
  // a job's thread may make words while the GUI thread does.
  words_.Translate = [program = std::shared_ptr<const QTranslator>(std::move(program))](const char* context,
                                                                                        const char* german) {
    const QString english = program->translate(context, german);
    // A text the file does not translate stays German, as Qt shows it.
    return english.isNull() ? std::string(german) : english.toStdString();
  };
}

InterfaceLanguage::~InterfaceLanguage() {
  if (qtLoaded_) QCoreApplication::removeTranslator(&qt_);
}

}  // namespace vundral::app
