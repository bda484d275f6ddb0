// The modal requesters of the Qt backend: file, colour and message. The
// toolkit installs them as its defaults; tests replace them.
#pragma once

#include <QString>

#include <functional>
#include <string>

#include "platform/gui.h"

class QWidget;

namespace vundral::gui {

// "bmp,png,jpg" -> "Bilder (*.bmp *.png *.jpg)"; "json" -> "Einstellungen (*.json)",
// in words' language.
QString PictureFilter(const Translation& words, const std::string& extensions);
// The first of the comma-separated extensions, "" when there is none.
std::string FirstExtension(const std::string& extensions);
// The path with ".<first extension>" appended when its file name has no
// extension of its own.
std::string WithDefaultExtension(const std::string& path, const std::string& extensions);

// parentOf gives the widget a requester is shown over (may be nullptr).
// words is read each time a requester opens, so it must outlive the
// requester (the toolkit's own Words() does).
FileRequester QtFileRequester(std::function<QWidget*()> parentOf, const Translation& words);
ColorRequester QtColorRequester(std::function<QWidget*()> parentOf, const Translation& words);
MessageBox QtMessageBox(std::function<QWidget*(Gadget)> widgetOf);
Question QtQuestion(std::function<QWidget*(Gadget)> widgetOf);

}  // namespace vundral::gui
