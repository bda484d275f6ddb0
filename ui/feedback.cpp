/*
 * Shows short notes in the main window's status bar for cFeedbackMs milliseconds after a file
 * write, a cancel or a settings load, with each text passed through the translation under the
 * "Feedback" context.
 */
#include "ui/feedback.h"

#include <filesystem>

#include "messages/translation.h"

namespace vundral::ui {

std::string WrittenText(const gui::Translation& words, const std::vector<std::string>& files) {
  // Example: five files give "5 Dateien geschrieben: a.png, b.png, c.png, …"; exactly one file
  // takes the singular text, and an empty list takes the plural with count 0 and no names.
  constexpr std::size_t kNamed = 3;
  std::string names;
  for (std::size_t i = 0; i < files.size() && i < kNamed; ++i) {
    if (i > 0) names += ", ";
    names += std::filesystem::path(files[i]).filename().string();
  }
  if (files.size() > kNamed) names += ", …";
  const std::string count = std::to_string(files.size());
  return files.size() == 1 ? gui::Arg(words.Tr("Feedback", "1 Datei geschrieben: %1"), {names})
                           : gui::Arg(words.Tr("Feedback", "%1 Dateien geschrieben: %2"), {count, names});
}

void NoteWritten(Program& program, const std::vector<std::string>& files) {
  program.Gui.ShowStatusNote(program.MainWindow, WrittenText(program.Words, files), cFeedbackMs);
}

void NoteCancelled(Program& program) {
  program.Gui.ShowStatusNote(program.MainWindow,
                             program.Words.Tr("Feedback", "Abgebrochen: keine Datei geschrieben oder geändert"),
                             cFeedbackMs);
}

void NoteStepCancelled(Program& program) {
  program.Gui.ShowStatusNote(program.MainWindow,
                             program.Words.Tr("Feedback", "Abgebrochen: die Textur ist unverändert"), cFeedbackMs);
}

void NoteLoaded(Program& program, const std::string& path) {
  program.Gui.ShowStatusNote(program.MainWindow,
                             gui::Arg(program.Words.Tr("Feedback", "Einstellungen geladen: %1"), {path}), cFeedbackMs);
}

}  // namespace vundral::ui
