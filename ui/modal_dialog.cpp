#include "ui/modal_dialog.h"

namespace vundral::ui {

void ModalDialog::PopUp() {
  BeforeShow();
  program_.Gui.Show(Window());
  program_.UpdateCommands();
}

void ModalDialog::Close() {
  gui::Toolkit& gui = program_.Gui;
  gui.Hide(Window());
  program_.UpdateCommands();
  gui.RequestRedraw(program_.MainWindow);
}

void ModalDialog::Update() {
  gui::Toolkit& gui = program_.Gui;
  if (gui.EventKind() == gui::EventId::kAction && gui.EventSource() != gui::kNoGadget) {
    if (gui.EventSource() == CancelButton()) {
      Close();
      return;
    }
    if (gui.EventSource() == OkButton()) {
      Accept();
      return;
    }
  }
  HandleEvent();
}

}  // namespace vundral::ui
