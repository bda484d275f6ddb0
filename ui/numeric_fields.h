// Clamped numeric fields: a one-line text field paired with an inclusive
// range and a current value. On every lost-focus event (of any text field)
// a field reads its own text back, clamps it and shows the normalised value.
#pragma once

#include <cstdint>

#include "platform/gui.h"

namespace vundral::ui {

// T is std::int32_t (shown in decimal) or double (shown in at most five
// characters; Value keeps the full clamped number until the next lost focus
// reads the shown text back).
template <class T>
class TNumberField {
 public:
  // An unusable placeholder until a field made by Create is assigned to it.
  TNumberField() = default;
  // Makes the text field. The text stays empty and Value 0 until Set.
  static TNumberField Create(gui::Toolkit& toolkit, T minVal, T maxVal, int x, int y, int width, int height,
                             gui::Gadget parent, int style);

  // On a lost-focus event: parse the text and Set the result.
  void Update();
  // Clamps into the range (a NaN becomes MinVal; the upper bound last, so a
  // reversed range gives MaxVal) and shows the value.
  void Set(T v);

  gui::Gadget Gadget = gui::kNoGadget;
  T MinVal = 0;
  T MaxVal = 0;
  T Value = 0;

 private:
  gui::Toolkit* toolkit_ = nullptr;
};

extern template class TNumberField<std::int32_t>;
extern template class TNumberField<double>;

using TIntTextField = TNumberField<std::int32_t>;
using TDoubleTextField = TNumberField<double>;

}  // namespace vundral::ui
