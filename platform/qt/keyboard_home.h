// Where a window's keys go while nobody deliberately chose a field: its
// preview canvas. The playback keys are plain keys (Space, the arrows, L)
// that every button, radio, check box and spin box would also take, so a
// mere click on one of the dock's gadgets must not leave the keyboard there.
//
// The rules, for the windows that have a home:
// - a click on the canvas, or the mouse entering it, gives it the keyboard;
//   entering leaves a focused number or text field alone, so that moving the
//   mouse over the preview while typing does not cut the typing short;
// - a click on anything of the dock other than a number or text field
//   (a button, radio, check box, swatch, the panel's ground) gives the
//   keyboard back to the canvas once the click is done;
// - Escape anywhere in the dock, and Enter in a number or text field of the
//   dock, give the keyboard back to the canvas (the value typed stays);
// - a gadget reached by Tab keeps the keyboard and takes the keys as usual.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace vundral::gui {

class KeyboardHome : public QObject {
 public:
  explicit KeyboardHome(QObject* parent);
  // The canvas becomes the home of its window's keys.
  void Add(QWidget* canvas);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The home of the window whose dock holds the widget; nullptr when the
  // widget is in no dock of such a window.
  QWidget* HomeOfDockWidget(const QWidget* widget) const;
  QWidget* HomeOfCanvas(const QObject* object) const;
  static bool TakesTyping(const QWidget* widget);

  std::vector<QPointer<QWidget>> homes_;
};

}  // namespace vundral::gui
