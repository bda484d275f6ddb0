#include "platform/qt/keyboard_home.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace vundral::gui {

KeyboardHome::KeyboardHome(QObject* parent) : QObject(parent) {
  // The dock's gadgets are made after the home is set, and in any number:
  // one filter on the application sees them all.
  QCoreApplication::instance()->installEventFilter(this);
}

void KeyboardHome::Add(QWidget* canvas) {
  canvas->setFocusPolicy(Qt::StrongFocus);
  homes_.emplace_back(canvas);
}

bool KeyboardHome::TakesTyping(const QWidget* widget) {
  // The line edit inside a spin box counts as the spin box.
  for (const QWidget* w = widget; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
    if (qobject_cast<const QAbstractSpinBox*>(w) != nullptr || qobject_cast<const QLineEdit*>(w) != nullptr) {
      return true;
    }
  }
  return false;
}

QWidget* KeyboardHome::HomeOfCanvas(const QObject* object) const {
  for (const QPointer<QWidget>& home : homes_) {
    if (home && home.data() == object) return home.data();
  }
  return nullptr;
}

QWidget* KeyboardHome::HomeOfDockWidget(const QWidget* widget) const {
  const QDockWidget* dock = nullptr;
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if ((dock = qobject_cast<const QDockWidget*>(w)) != nullptr) break;
  }
  if (dock == nullptr) return nullptr;
  for (const QPointer<QWidget>& home : homes_) {
    if (home && home->window() == dock->window()) return home.data();
  }
  return nullptr;
}

bool KeyboardHome::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter: {
      QWidget* home = HomeOfCanvas(watched);
      if (home == nullptr || !home->isActiveWindow() || home->hasFocus()) break;
      const QWidget* focused = QApplication::focusWidget();
      if (focused != nullptr && focused->window() == home->window() && TakesTyping(focused)) break;
      home->setFocus(Qt::MouseFocusReason);
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget == nullptr || TakesTyping(widget)) break;
      QWidget* home = HomeOfDockWidget(widget);
      if (home == nullptr) break;
      // Once the release has been handled (a button reports its click then),
      // so that the widget sees the click as it always does.
      QMetaObject::invokeMethod(home, [home] { home->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
      break;
    }
    case QEvent::KeyPress: {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget == nullptr || widget != QApplication::focusWidget()) break;
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool escape = key->key() == Qt::Key_Escape;
      const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
      if (!escape && !(enter && TakesTyping(widget))) break;
      QWidget* home = HomeOfDockWidget(widget);
      if (home == nullptr) break;
      // Leaving the field is what commits it: its lost focus reads the text.
      home->setFocus(Qt::OtherFocusReason);
      return true;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vundral::gui
