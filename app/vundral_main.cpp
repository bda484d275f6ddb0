// The desktop program: the command line, the Qt toolkit, the interface
// language, then the user interface, then the main loop, which ends only
// through the exit request of the main window's close box or of Datei >
// Beenden.
//
//   vundral [--lang de|en]     (or VUNDRAL_LANG=de|en; German by default)
//   vundral --help | --version
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>

#include <cstdio>
#include <exception>
#include <new>

#include "app/language.h"
#include "platform/gui.h"
#include "platform/qt/qt_toolkit.h"
#include "messages/command_line_text.h"
#include "ui/program.h"
#include "ui/shell.h"

namespace {

// --help and --version are answered, and an unknown option refused, before
// Qt starts, so that they work without a display. Qt's own options (one
// dash: -platform, -style ...) are left to Qt, which takes them out of the
// arguments; what remains is checked again once it has.
int Answered(const vundral::app::LanguageChoice& choice) {
  if (choice.Help) {
    std::fputs(vundral::ui::ProgramHelpText(choice.MessageLanguage).c_str(), stdout);
    return 0;
  }
  if (choice.Version) {
    std::fputs(vundral::ui::ProgramVersionText().c_str(), stdout);
    return 0;
  }
  std::fprintf(stderr, "vundral: %s\n", qPrintable(choice.Error));
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QStringList given;
  for (int i = 0; i < argc; ++i) given << QString::fromLocal8Bit(argv[i]);
  const QString environment = qEnvironmentVariable("VUNDRAL_LANG");
  const vundral::app::LanguageChoice early = vundral::app::ChooseLanguage(given, environment);
  // A one-dash argument may be Qt's: decided below, once Qt has taken its own.
  const bool maybeQts = early.Unknown.startsWith(QLatin1Char('-')) && !early.Unknown.startsWith(QLatin1String("--"));
  if (early.Help || early.Version || (!early.Language && !maybeQts)) return Answered(early);

  vundral::gui::QtToolkit toolkit(argc, argv);
  // Ties the windows to the installed desktop entry (the Wayland app id) and
  // takes their icon from the icon theme it was installed into;
  // VUNDRAL_APP_ID comes from cmake/Install.cmake.
  QGuiApplication::setDesktopFileName(QStringLiteral(VUNDRAL_APP_ID));
  QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(VUNDRAL_APP_ID)));
  const vundral::app::LanguageChoice choice =
      vundral::app::ChooseLanguage(QCoreApplication::arguments(), environment);
  if (!choice.Language) return Answered(choice);
  // Before the first widget, so that every window and Qt dialog gets its texts.
  const vundral::app::InterfaceLanguage language(*choice.Language);
  const vundral::gui::Translation& words = language.Words();
  toolkit.SetWords(words);
  try {
    vundral::ui::Program program(toolkit, words);
    vundral::ui::TMain shell(program);
    shell.Run();
  } catch (const vundral::gui::ExitRequest& exit) {
    return exit.Code;
  } catch (const std::exception&) {
    // Only the building of the windows gets here: the loop reports what
    // escapes a command and goes on.
    try {
      toolkit.ShowMessage(vundral::gui::kNoGadget, vundral::ui::StartFailureTitle(words),
                          vundral::ui::StartFailureText(words));
    } catch (...) {
      std::fputs("vundral: cannot start\n", stderr);
    }
    return 1;
  }
}
