// A fresh toolkit per test on the one QApplication of the test program.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "platform/qt/qt_toolkit.h"

namespace vundral::gui {

inline bool operator==(const Event& a, const Event& b) {
  return a.Id == b.Id && a.Source == b.Source && a.Data == b.Data;
}

inline void PrintTo(const Event& e, std::ostream* os) {
  *os << "{id " << int(e.Id) << ", source " << e.Source << ", data " << e.Data << "}";
}

class QtToolkitTest : public ::testing::Test {
 protected:
  // Lets Qt deliver what is due and takes every queued event.
  std::vector<Event> Drain() {
    QCoreApplication::processEvents();
    std::vector<Event> events;
    while (gui.PollEvent()) events.push_back(gui.CurrentEvent());
    return events;
  }

  // Drain, keeping only the kinds a test is about (windows also report
  // resizes and canvases paints whenever Qt lays them out).
  std::vector<Event> DrainInput() {
    std::vector<Event> events = Drain();
    events.erase(std::remove_if(events.begin(), events.end(),
                                [](const Event& e) {
                                  return e.Id == EventId::kWindowResize || e.Id == EventId::kPaint;
                                }),
                 events.end());
    return events;
  }

  // Shows the window and waits until it has the keyboard focus.
  void Activate(Gadget window) {
    QWidget* widget = gui.WidgetOf(window);
    widget->show();
    widget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
  }

  int argc_ = 1;
  char name_[8] = "gui";
  char* argv_[2] = {name_, nullptr};
  QtToolkit gui{argc_, argv_};
};

}  // namespace vundral::gui
