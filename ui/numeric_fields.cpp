#include "ui/numeric_fields.h"

#include <string>
#include <type_traits>

#include "ui/number_text.h"

namespace vundral::ui {
namespace {

template <class T>
T ParseText(const std::string& text) {
  if constexpr (std::is_same_v<T, double>) {
    return ParseRealText(text);
  } else {
    return ParseIntegerText(text);
  }
}

std::string Format(std::int32_t value) { return FormatIntegerText(value); }
std::string Format(double value) { return FormatRealText(value); }

}  // namespace

template <class T>
TNumberField<T> TNumberField<T>::Create(gui::Toolkit& toolkit, T minVal, T maxVal, int x, int y, int width,
                                        int height, gui::Gadget parent, int style) {
  TNumberField field;
  field.toolkit_ = &toolkit;
  field.MinVal = minVal;
  field.MaxVal = maxVal;
  field.Gadget = toolkit.CreateTextField("", x, y, width, height, parent, style);
  return field;
}

template <class T>
void TNumberField<T>::Update() {
  // Every field reacts to the lost focus of any text field, so that leaving
  // one field normalises all of them.
  if (toolkit_->EventKind() != gui::EventId::kLostFocus) return;
  Set(ParseText<T>(toolkit_->GetText(Gadget)));
}

template <class T>
void TNumberField<T>::Set(T v) {
  Value = v;
  if (!(Value >= MinVal)) Value = MinVal;  // for a double, also a NaN
  if (Value > MaxVal) Value = MaxVal;
  toolkit_->SetText(Gadget, Format(Value));
}

template class TNumberField<std::int32_t>;
template class TNumberField<double>;

}  // namespace vundral::ui
