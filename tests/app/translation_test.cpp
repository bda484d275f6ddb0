// The English interface: every German text of the sources has its English
// translation, the language is chosen as documented, and the program built
// in English shows English menus and dialogs.
#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "app_fixture.h"
#include "ui/settings_export.h"

namespace vundral::app {
namespace {

// Finished is true only when the translation element has no type attribute; Qt Linguist marks
// unfinished or vanished entries with one.
struct TsEntry {
  QString Translation;
  bool Finished = false;
};
using TsFile = QMap<QPair<QString, QString>, TsEntry>;  // (context, German source)

// Streams the XML, remembering the last context name and source seen; each translation element is
// stored under that pair, so it depends on name, source, translation appearing in that order. A
// repeated pair keeps the last one.
TsFile ReadTs(const QString& path) {
  TsFile entries;
  QFile file(path);
  // A failed open is recorded as a test failure instead of aborting, because the function returns
  // a value.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  QXmlStreamReader xml(&file);
  QString context, source;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("name")) {
      context = xml.readElementText();
    } else if (xml.name() == QLatin1String("source")) {
      source = xml.readElementText();
    } else if (xml.name() == QLatin1String("translation")) {
      const QString type = xml.attributes().value(QLatin1String("type")).toString();
      TsEntry entry;
      entry.Finished = type.isEmpty();
      entry.Translation = xml.readElementText();
      entries.insert({context, source}, entry);
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return entries;
}

// The source directory comes from a compile-time macro, joined to the literal by string
// concatenation.
QString CommittedTs() { return QStringLiteral(VUNDRAL_SOURCE_DIR "/messages/translations/vundral_en.ts"); }

TEST(Translation, EveryTextOfTheSourcesHasAFinishedEnglishTranslation) {
  // lupdate reads the sources afresh, as scripts/update-translations.sh does.
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString fresh = temp.filePath(QStringLiteral("fresh.ts"));
  QProcess lupdate;
  lupdate.setWorkingDirectory(QStringLiteral(VUNDRAL_SOURCE_DIR));
  // -locations none keeps line numbers out of the entries; the alias makes lupdate collect Tr()
  // calls; only the messages, ui and platform/qt folders are scanned, and the output goes to the
  // temporary file so the committed one is left untouched.
  lupdate.start(QStringLiteral(VUNDRAL_LUPDATE_PATH),
                {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                 QStringLiteral("-tr-function-alias"), QStringLiteral("translate+=Tr"), QStringLiteral("-extensions"),
                 QStringLiteral("cpp,h"), QStringLiteral("messages"), QStringLiteral("ui"), QStringLiteral("platform/qt"), QStringLiteral("-ts"),
                 fresh});
  ASSERT_TRUE(lupdate.waitForFinished(60000));
  // A failing lupdate prints its stderr, since an empty fresh file would otherwise pass silently.
  ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

  const TsFile inSources = ReadTs(fresh);
  const TsFile committed = ReadTs(CommittedTs());
  // Guards against lupdate finding nothing (for example if the Tr alias were ignored), which would
  // make the loop below pass trivially.
  EXPECT_GT(inSources.size(), 60) << "lupdate found the Tr() texts";
  for (auto it = inSources.cbegin(); it != inSources.cend(); ++it) {
    const std::string where = it.key().first.toStdString() + ": \"" + it.key().second.toStdString() + "\"";
    const auto found = committed.constFind(it.key());
    ASSERT_NE(found, committed.cend()) << where << " is not in messages/translations/vundral_en.ts; run scripts/update-translations.sh";
    EXPECT_TRUE(found->Finished) << where << " is not translated";
    EXPECT_FALSE(found->Translation.trimmed().isEmpty()) << where << " has an empty translation";
    // The number of '%' signs must match, so "%1 of %2" needs a translation that also has two
    // placeholders.
    EXPECT_EQ(found->Translation.count(QLatin1Char('%')), it.key().second.count(QLatin1Char('%')))
        << where << ": the translation keeps every value";
  }
  // The reverse check: committed entries that the sources no longer contain fail too, so the file
  // can't keep stale texts.
  for (auto it = committed.cbegin(); it != committed.cend(); ++it) {
    EXPECT_TRUE(inSources.contains(it.key()))
        << it.key().second.toStdString() << " is no longer in the sources; run scripts/update-translations.sh";
  }
}

TEST(Translation, LanguageComesFromTheArgumentThenTheEnvironmentAndIsGermanOtherwise) {
  using gui::Language;
  struct Case {
    QStringList Arguments;
    const char* Environment;
    // nullopt means an error message is expected instead of a language.
    std::optional<Language> Expected;
  };
  // Traced rules: the argument beats VUNDRAL_LANG ("--lang de" with env "en" gives German),
  // nothing set gives German, "EN_us" is not accepted as en, and a bare "--lang" or an unknown
  // option is an error.
  const Case cases[] = {
      {{"vundral"}, "", Language::kGerman},
      {{"vundral", "--lang", "en"}, "", Language::kEnglish},
      {{"vundral", "--lang=en"}, "", Language::kEnglish},
      {{"vundral", "--lang", "de"}, "en", Language::kGerman},
      {{"vundral"}, "en", Language::kEnglish},
      {{"vundral"}, "de", Language::kGerman},
      {{"vundral", "--lang", "fr"}, "", std::nullopt},
      {{"vundral", "--lang"}, "", std::nullopt},
      {{"vundral"}, "EN_us", std::nullopt},
      {{"vundral", "--colour"}, "", std::nullopt},
  };
  for (const Case& c : cases) {
    const LanguageChoice choice = ChooseLanguage(c.Arguments, QString::fromUtf8(c.Environment));
    EXPECT_EQ(choice.Language, c.Expected) << c.Arguments.join(u' ').toStdString() << " / " << c.Environment;
    // An error is reported exactly when no language is chosen.
    EXPECT_EQ(choice.Error.isEmpty(), c.Expected.has_value()) << choice.Error.toStdString();
  }
}

TEST(Translation, AnUnknownLanguageEndsTheProgramWithAMessageAndExitCode2) {
  // The unknown language is given once as an argument and once through VUNDRAL_LANG, and both must
  // end the same way.
  for (const char* how : {"--lang fr", "env"}) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Offscreen lets the program start without a display in case it got past the language check.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QStringList arguments;
    if (std::string(how) == "env") {
      environment.insert(QStringLiteral("VUNDRAL_LANG"), QStringLiteral("fr"));
    } else {
      arguments << QStringLiteral("--lang") << QStringLiteral("fr");
    }
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VUNDRAL_PROGRAM_PATH), arguments);
    ASSERT_TRUE(program.waitForFinished(20000)) << how;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 2) << how;
    // The message goes to stderr and names the rejected value.
    EXPECT_TRUE(program.readAllStandardError().contains("unknown language \"fr\"")) << how;
  }
}

// The program's own command line, answered before Qt starts: it works
// without a display (Qt is pointed at the X11 platform with no X server,
// where starting it would fail), in the language asked for.
TEST(Translation, HelpVersionAndUnknownOptionsFollowTheConventionsInTheInterfaceLanguage) {
  struct Case {
    QStringList Arguments;
    const char* Environment;
    int Exit;
    const char* Out;  // a line of stdout, or of stderr when the exit status is not 0
  };
  const Case cases[] = {
      {{"--help"}, "", 0, "  --lang de|en   Sprache der Oberfläche (Vorgabe: de, oder VUNDRAL_LANG)"},
      {{"-h"}, "", 0, "Das Handbuch: man vundral."},
      {{"--lang", "en", "--help"}, "", 0, "  -h, --help     show this help and exit"},
      {{"--help"}, "en", 0, "The manual: man vundral."},
      {{"--version"}, "", 0, "vundral 1.0"},
      {{"--colour"}, "", 2, "vundral: unbekannte Option „--colour“ (vundral --help zeigt die Optionen)"},
      {{"--colour", "--lang=en"}, "", 2, "vundral: unknown option \"--colour\" (vundral --help lists the options)"},
      {{"picture.png"}, "en", 2, "vundral: unknown option \"picture.png\""},
  };
  for (const Case& c : cases) {
    const std::string what = c.Arguments.join(u' ').toStdString() + " / " + c.Environment;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Always set, even to empty, so the caller's own VUNDRAL_LANG can't leak into a case.
    environment.insert(QStringLiteral("VUNDRAL_LANG"), QString::fromUtf8(c.Environment));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VUNDRAL_PROGRAM_PATH), c.Arguments);
    ASSERT_TRUE(program.waitForFinished(20000)) << what;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << what;
    EXPECT_EQ(program.exitCode(), c.Exit) << what;
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    // On exit 0 the expected line is on stdout, otherwise on stderr; the other stream must stay
    // empty.
    const QString& shown = c.Exit == 0 ? out : err;
    EXPECT_TRUE(shown.contains(QString::fromUtf8(c.Out))) << what << ": " << shown.toStdString();
    EXPECT_TRUE((c.Exit == 0 ? err : out).isEmpty()) << what;
  }
}

// Runs the whole program in English to find any text still shown in German.
class EnglishTest : public AppTest {
 protected:
  EnglishTest() : AppTest(gui::Language::kEnglish) {}

  // Every text the window shows that is a German source text with another
  // English text: what is still German.
  std::vector<std::string> GermanTextsIn(QWidget* window) {
    // Static, so the committed file is parsed only once for every call in the process.
    static const TsFile ts = ReadTs(CommittedTs());
    QSet<QString> german;
    for (auto it = ts.cbegin(); it != ts.cend(); ++it) {
      // Texts spelled the same in both languages are left out, so they are never reported as
      // German.
      if (it.value().Translation != it.key().second) german.insert(it.key().second);
    }
    QStringList shown{window->windowTitle()};
    // Collects the title, labels, buttons and group box titles; each is compared as a whole string
    // against the German sources.
    for (QLabel* label : window->findChildren<QLabel*>()) shown << label->text();
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) shown << button->text();
    for (QGroupBox* group : window->findChildren<QGroupBox*>()) shown << group->title();
    std::vector<std::string> found;
    for (const QString& text : shown) {
      if (german.contains(text)) found.push_back(text.toStdString());
    }
    return found;
  }
};

TEST_F(EnglishTest, MenuBarAndDialogsAreEnglish) {
  QStringList menus;
  for (QAction* menu : MainWindow()->menuBar()->actions()) menus << menu->text();
  // The exact menu bar entries, in this order.
  EXPECT_EQ(menus, (QStringList{"&File", "&Texture", "&View"}));
  ASSERT_NE(MenuAction("&File", "Save &Strip..."), nullptr);
  ASSERT_NE(MenuAction("&File", "E&xit"), nullptr);
  ASSERT_NE(MenuAction("&Texture", "&Water"), nullptr);

  Choose("&Texture", "&Water");
  ASSERT_TRUE(WaitActive(Water().WaterWindow));
  EXPECT_EQ(Widget(Water().WaterWindow)->windowTitle(), QStringLiteral("Water"));
  EXPECT_EQ(GermanTextsIn(Widget(Water().WaterWindow)), std::vector<std::string>{});
  Click(Button(Widget(Water().WaterWindow), "Next"));
  ASSERT_TRUE(WaitActive(Blur().BlurWindow));
  EXPECT_EQ(GermanTextsIn(Widget(Blur().BlurWindow)), std::vector<std::string>{});
  Click(Button(Widget(Blur().BlurWindow), "Gaussian"));
  Click(Button(Widget(Blur().BlurWindow), "Next"));
  ASSERT_TRUE(WaitActive(Draw().DrawWindow));
  EXPECT_EQ(GermanTextsIn(Widget(Draw().DrawWindow)), std::vector<std::string>{});
  EXPECT_NE(Button(Widget(Draw().DrawWindow), "Reference texture"), nullptr);
  Click(Button(Widget(Draw().DrawWindow), "Done"));
  // Save Frames is only enabled once a texture has been made.
  EXPECT_TRUE(MenuAction("&File", "Save &Frames...")->isEnabled());

  ASSERT_NE(MenuAction("&File", "&Load Settings..."), nullptr);
  ActivateMainWindow();
  Choose("&File", "&Export...");
  QWidget* exportWindow = Widget(program.ExportDialog->ExportWindow);
  ASSERT_TRUE(WaitActive(program.ExportDialog->ExportWindow));
  EXPECT_EQ(exportWindow->windowTitle(), QStringLiteral("Export"));
  EXPECT_EQ(GermanTextsIn(exportWindow), std::vector<std::string>{});
  EXPECT_NE(Button(exportWindow, "Save settings (JSON)"), nullptr);
}

}  // namespace
}  // namespace vundral::app
