// Clamped numeric fields: a one-line text field paired with an inclusive
// range and a current value. On every lost-focus event (of any text field)
// a field reads its own text back, clamps it and shows the normalised value.
#pragma once

#include <cstdint>

#include "platform/gui.h"

namespace vundral::ui {

class TIntTextField {
 public:
  // An unusable placeholder until a field made by Create is assigned to it.
  TIntTextField() = default;
  // Makes the text field. The text stays empty and Value 0 until Set.
  static TIntTextField Create(gui::Toolkit& toolkit, std::int32_t minVal, std::int32_t maxVal,
                              int x, int y, int width, int height, gui::Gadget parent, int style);

  // On a lost-focus event: parse the text and Set the result.
  int Update();
  // Clamps into the range (the upper bound last, so a reversed range gives
  // MaxVal) and shows the value in decimal.
  int Set(std::int32_t v);

  gui::Gadget Gadget = gui::kNoGadget;
  std::int32_t MinVal = 0;
  std::int32_t MaxVal = 0;
  std::int32_t Value = 0;

 private:
  gui::Toolkit* toolkit_ = nullptr;
};

class TDoubleTextField {
 public:
  TDoubleTextField() = default;
  static TDoubleTextField Create(gui::Toolkit& toolkit, double minVal, double maxVal, int x,
                                 int y, int width, int height, gui::Gadget parent, int style);

  int Update();
  // Clamps (a NaN becomes MinVal; the upper bound last) and shows the value
  // in at most five characters. Value keeps the full clamped number until the
  // next lost focus reads the shown text back.
  int Set(double v);

  gui::Gadget Gadget = gui::kNoGadget;
  double MinVal = 0.0;
  double MaxVal = 0.0;
  double Value = 0.0;

 private:
  gui::Toolkit* toolkit_ = nullptr;
};

}  // namespace vundral::ui
