#include "ui/numeric_fields.h"

#include "ui/number_text.h"

namespace vundral::ui {

TIntTextField TIntTextField::Create(gui::Toolkit& toolkit, std::int32_t minVal,
                                    std::int32_t maxVal, int x, int y, int width, int height,
                                    gui::Gadget parent, int style) {
  TIntTextField field;
  field.toolkit_ = &toolkit;
  field.MinVal = minVal;
  field.MaxVal = maxVal;
  field.Gadget = toolkit.CreateTextField("", x, y, width, height, parent, style);
  return field;
}

int TIntTextField::Update() {
  // Every field reacts to the lost focus of any text field, so that leaving
  // one field normalises all of them.
  if (toolkit_->EventKind() != gui::EventId::kLostFocus) return 0;
  Set(ParseIntegerText(toolkit_->GetText(Gadget)));
  return 0;
}

int TIntTextField::Set(std::int32_t v) {
  Value = v;
  if (Value < MinVal) Value = MinVal;
  if (Value > MaxVal) Value = MaxVal;
  toolkit_->SetText(Gadget, FormatIntegerText(Value));
  return 0;
}

TDoubleTextField TDoubleTextField::Create(gui::Toolkit& toolkit, double minVal, double maxVal,
                                          int x, int y, int width, int height,
                                          gui::Gadget parent, int style) {
  TDoubleTextField field;
  field.toolkit_ = &toolkit;
  field.MinVal = minVal;
  field.MaxVal = maxVal;
  field.Gadget = toolkit.CreateTextField("", x, y, width, height, parent, style);
  return field;
}

int TDoubleTextField::Update() {
  if (toolkit_->EventKind() != gui::EventId::kLostFocus) return 0;
  Set(ParseRealText(toolkit_->GetText(Gadget)));
  return 0;
}

int TDoubleTextField::Set(double v) {
  Value = v;
  if (!(Value >= MinVal)) Value = MinVal;  // also catches a NaN
  if (Value > MaxVal) Value = MaxVal;
  toolkit_->SetText(Gadget, FormatRealText(Value));
  return 0;
}

}  // namespace vundral::ui
