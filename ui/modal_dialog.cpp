/*
 * Shows and hides a settings dialog and routes its window's events: Cancel closes it, OK accepts
 * it, anything else goes to HandleEvent. Each path, like PopUp, ends in StateChanged, so the
 * command rules are checked again.
 */
#include "ui/modal_dialog.h"

namespace vundral::ui {

void ModalDialog::PopUp() {
  BeforeShow();
  program_.Gui.Show(Window());
  program_.StateChanged();
}

void ModalDialog::Close() {
  gui::Toolkit& gui = program_.Gui;
  gui.Hide(Window());
  program_.StateChanged();
  gui.RequestRedraw(program_.MainWindow);
}

void ModalDialog::RouteEvents() {
  program_.Routes.Route(Window(), gui::EventId::kNone, [this](const gui::Event& event) {
    // Only an action with a source can be a button press; every other event falls through to
    // HandleEvent.
    if (event.Id == gui::EventId::kAction && event.Source != gui::kNoGadget) {
      if (event.Source == CancelButton()) {
        Close();
        return;
      }
      if (event.Source == OkButton()) {
        Accept();
        program_.StateChanged();
        return;
      }
    }
    HandleEvent();
    program_.StateChanged();
  });
  // A lost focus anywhere has every dialog's fields read back their text.
  program_.Routes.Listen(gui::EventId::kLostFocus, [this](const gui::Event&) {
    HandleEvent();
    program_.StateChanged();
  });
}

}  // namespace vundral::ui
