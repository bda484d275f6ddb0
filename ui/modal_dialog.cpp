#include "ui/modal_dialog.h"

namespace vundral::ui {

void ModalDialog::PopUp() {
  gui::Toolkit& gui = program_.Gui;
  BeforeShow();
  gui.Show(Window());
  if (MenuItem() != gui::kNoGadget) gui.Enable(MenuItem());
  gui.Disable(program_.MenuFile);
  gui.Disable(program_.MenuTexture);
}

void ModalDialog::Close() {
  gui::Toolkit& gui = program_.Gui;
  gui.Hide(Window());
  gui.Enable(program_.MenuFile);
  gui.Enable(program_.MenuTexture);
  gui.RequestRedraw(program_.MainWindow);
}

}  // namespace vundral::ui
