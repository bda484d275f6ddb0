// What the four settings dialogs (water, blur, draw, export) share: a window
// of its own over the main window that, while it is shown, holds the two
// original menus (Datei and Textur), so that no other step can start
// until it is left; and its two buttons: Cancel closes it, OK accepts it.
#pragma once

#include "platform/gui.h"
#include "ui/program.h"

namespace vundral::ui {

class ModalDialog {
 public:
  virtual ~ModalDialog() = default;
  ModalDialog(const ModalDialog&) = delete;
  ModalDialog& operator=(const ModalDialog&) = delete;

  // Refreshes the dialog (BeforeShow) and shows it; the command table's
  // rules then hold the two menus (StateChanged).
  void PopUp();
  // Hides the dialog and gives the two menus back; the fields keep their text.
  void Close();
 protected:
  explicit ModalDialog(Program& program) : program_(program) {}

  // Called at the end of the dialog's constructor, once its window exists:
  // the events of the window and of everything in it come to the dialog.
  // Its Cancel button closes it, its OK button accepts it, anything else
  // goes to HandleEvent; then the program is told, as the dialog's own
  // events may hide its window, show it again or start its step. A lost
  // focus, anywhere, goes to HandleEvent of every dialog.
  void RouteEvents();

  virtual gui::Gadget Window() const = 0;
  // What the dialog fills in from the program before it is shown.
  virtual void BeforeShow() {}
  virtual gui::Gadget CancelButton() const = 0;
  virtual gui::Gadget OkButton() const = 0;
  // What OK does ("Weiter", "Fertig", "Exportieren").
  virtual void Accept() = 0;
  // Every other event: the fields read back their text, the dialog's own
  // buttons and choices.
  virtual void HandleEvent() {}

  Program& program_;
};

}  // namespace vundral::ui
