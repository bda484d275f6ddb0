/*
 * Builds the Qt requesters as callables: a file dialog, a colour dialog, a yes/no question and a
 * warning box, each finding its parent widget through the function it captured. The file requester
 * makes one name filter from a comma-separated extension list with PictureFilter. When saving, it
 * appends the first extension with WithDefaultExtension if the chosen name has none. The file and
 * colour requesters keep a reference to the Translation and read it each time they open, so their
 * words follow the language set last.
 */
#include "platform/qt/requesters.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

#include <utility>

#include "messages/translation.h"

namespace vundral::gui {

namespace {

// Splits at commas, trims each part and drops the empty ones, so " png, ,jpg" gives {"png",
// "jpg"}.
QStringList SplitExtensions(const std::string& extensions) {
  QStringList list;
  for (const QString& part : QString::fromStdString(extensions).split(u',', Qt::SkipEmptyParts)) {
    const QString trimmed = part.trimmed();
    if (!trimmed.isEmpty()) list << trimmed;
  }
  return list;
}

QString AllFilesFilter(const Translation& words) {
  return QString::fromStdString(words.Tr("Requesters", "Alle Dateien (*)"));
}

}  // namespace

QString PictureFilter(const Translation& words, const std::string& extensions) {
  QStringList patterns;
  for (const QString& extension : SplitExtensions(extensions)) patterns << QStringLiteral("*.") + extension;
  // With no usable extension the only pattern is all files.
  if (patterns.isEmpty()) return AllFilesFilter(words);
  // Settings files are JSON text, not pictures.
  if (patterns == QStringList{QStringLiteral("*.json")})
    return QString::fromStdString(words.Tr("Requesters", "Einstellungen (%1)")).arg(patterns.front());
  // For "bmp,png" the patterns join to "*.bmp *.png", which fills %1 of the translated text.
  return QString::fromStdString(words.Tr("Requesters", "Bilder (%1)")).arg(patterns.join(u' '));
}

std::string FirstExtension(const std::string& extensions) {
  const QStringList list = SplitExtensions(extensions);
  return list.isEmpty() ? std::string() : list.front().toStdString();
}

std::string WithDefaultExtension(const std::string& path, const std::string& extensions) {
  const std::string extension = FirstExtension(extensions);
  // A path with no file name, such as one ending in a separator, comes back unchanged from the
  // next check.
  if (extension.empty() || path.empty()) return path;
  const QString fileName = QFileInfo(QString::fromStdString(path)).fileName();
  if (fileName.isEmpty()) return path;
  // A trailing dot gets the bare extension, so "out." becomes "out.png" and not "out..png".
  if (fileName.endsWith(u'.')) return path + extension;
  if (!QFileInfo(fileName).suffix().isEmpty()) return path;
  // For example, "out" with "png,jpg" becomes "out.png", while "out.jpg" was returned unchanged by
  // the suffix check above.
  return path + "." + extension;
}

FileRequester QtFileRequester(std::function<QWidget*()> parentOf, const Translation& words) {
  return [parentOf = std::move(parentOf), &words](const FileRequest& request) -> std::string {
    QWidget* parent = parentOf ? parentOf() : nullptr;
    QFileDialog dialog(parent, QString::fromStdString(request.Title));
    QStringList filters{PictureFilter(words, request.Extensions)};
    // Only the open dialog offers all files as a second filter; the save dialog keeps the single
    // extension filter.
    if (!request.Save) filters << AllFilesFilter(words);
    dialog.setNameFilters(filters);
    if (request.Save) {
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      // The chosen name is not always the file written (the menu cuts the
      // last four characters and may write several files), so the caller asks.
      dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
      // A platform dialog may ignore the suffix, see below.
      dialog.setDefaultSuffix(QString::fromStdString(FirstExtension(request.Extensions)));
    } else {
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!request.StartPath.empty()) {
      const QFileInfo start(QString::fromStdString(request.StartPath));
      // A directory start path opens the dialog there; any other path is preselected as the file
      // name.
      if (start.isDir()) {
        dialog.setDirectory(start.absoluteFilePath());
      } else {
        dialog.selectFile(start.absoluteFilePath());
      }
    }
    // A cancelled dialog, or one with no selection, gives the empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};

    const std::string chosen = dialog.selectedFiles().front().toStdString();
    if (!request.Save) return chosen;
    // Appending here covers a platform dialog that ignored setDefaultSuffix.
    return WithDefaultExtension(chosen, request.Extensions);
  };
}

ColorRequester QtColorRequester(std::function<QWidget*()> parentOf, const Translation& words) {
  return [parentOf = std::move(parentOf), &words](const Rgb& start) -> std::optional<Rgb> {
    const QColor chosen =
        QColorDialog::getColor(QColor(start.Red, start.Green, start.Blue), parentOf ? parentOf() : nullptr,
                               QString::fromStdString(words.Tr("Requesters", "Farbe wählen")));
    // getColor gives an invalid colour when cancelled, which becomes nullopt.
    if (!chosen.isValid()) return std::nullopt;
    return Rgb{chosen.red(), chosen.green(), chosen.blue()};
  };
}

Question QtQuestion(std::function<QWidget*(Gadget)> widgetOf) {
  return [widgetOf = std::move(widgetOf)](Gadget parent, const std::string& title, const std::string& text) {
    const auto answer =
        QMessageBox::question(widgetOf ? widgetOf(parent) : nullptr, QString::fromStdString(title),
                              QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
  };
}

MessageBox QtMessageBox(std::function<QWidget*(Gadget)> widgetOf) {
  return [widgetOf = std::move(widgetOf)](Gadget parent, const std::string& title, const std::string& text) {
    QMessageBox::warning(widgetOf ? widgetOf(parent) : nullptr, QString::fromStdString(title),
                         QString::fromStdString(text));
  };
}

}  // namespace vundral::gui
