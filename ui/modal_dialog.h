// What the four settings dialogs (water, blur, draw, export) share: a window
// of its own over the main window that, while it is shown, holds the two
// described menus (Datei and Textur), so that no other step can start
// until it is left.
#pragma once

#include "platform/gui.h"
#include "ui/program.h"

namespace vundral::ui {

class ModalDialog {
 public:
  virtual ~ModalDialog() = default;
  ModalDialog(const ModalDialog&) = delete;
  ModalDialog& operator=(const ModalDialog&) = delete;

  // Refreshes the dialog (BeforeShow), shows it, enables its own item of
  // the Textur menu if it has one, and disables the two menus.
  void PopUp();
  // Hides the dialog and gives the two menus back; the fields keep their text.
  void Close();

 protected:
  explicit ModalDialog(Program& program) : program_(program) {}

  virtual gui::Gadget Window() const = 0;
  // What the dialog fills in from the program before it is shown.
  virtual void BeforeShow() {}
  // The Textur menu's item that opens this dialog again, or none.
  virtual gui::Gadget MenuItem() const { return gui::kNoGadget; }

  Program& program_;
};

}  // namespace vundral::ui
