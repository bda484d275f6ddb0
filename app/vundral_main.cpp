// The desktop program: the Qt toolkit, the interface language, then the user
// interface, then the main loop, which ends only through the exit request of
// the main window's close box or of Datei > Beenden.
//
//   vundral [--lang de|en]     (or VUNDRAL_LANG=de|en; German by default)
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>

#include <cstdio>

#include "app/language.h"
#include "platform/gui.h"
#include "platform/qt/qt_toolkit.h"
#include "ui/program.h"
#include "ui/shell.h"

int main(int argc, char** argv) {
  vundral::gui::QtToolkit toolkit(argc, argv);
  // Ties the windows to the installed desktop entry (the Wayland app id) and
  // takes their icon from the icon theme it was installed into;
  // VUNDRAL_APP_ID comes from cmake/Install.cmake.
  QGuiApplication::setDesktopFileName(QStringLiteral(VUNDRAL_APP_ID));
  QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(VUNDRAL_APP_ID)));
  const vundral::app::LanguageChoice choice =
      vundral::app::ChooseLanguage(QCoreApplication::arguments(), qEnvironmentVariable("VUNDRAL_LANG"));
  if (!choice.Language) {
    std::fprintf(stderr, "vundral: %s\n", qPrintable(choice.Error));
    return 2;
  }
  // Before the first widget, so that every window and Qt dialog gets its texts.
  vundral::app::InterfaceLanguage language(*choice.Language);
  try {
    vundral::ui::Program program(toolkit);
    vundral::ui::TMain shell(program);
    shell.Run();
  } catch (const vundral::gui::ExitRequest& exit) {
    return exit.Code;
  }
}
