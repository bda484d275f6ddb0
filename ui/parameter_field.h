// The settings dialogs' numeric fields, made from the parameter table: the
// range is what the table accepts (0 as well where 0 means "automatic"),
// the start value is the table's default, and the tool tip tells the range.
// The field is the same TNumberField the dialogs always had; only where its
// numbers come from is one place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/gui.h"
#include "messages/translation.h"
#include "model/parameters.h"
#include "model/texture_settings.h"
#include "ui/numeric_fields.h"

namespace vundral::ui {

// The field's position as the dialog lays it out.
struct FieldPlace {
  int X, Y, Width, Height;
  gui::Gadget Parent;
};

// The field for the parameter with this settings-file key, showing the
// default, its tool tip in words' language. T is std::int32_t for integer
// parameters, double for reals.
template <class T>
TNumberField<T> ParameterField(gui::Toolkit& gui, const gui::Translation& words, const char* key,
                               const FieldPlace& place);

// The range the table accepts for the key as the field holds it: a real's
// bounds as the table stores them (a bound the table raises, raised).
template <class T>
T FieldMin(const settings::Parameter& p);
template <class T>
T FieldMax(const settings::Parameter& p);
// "1 bis 4096", in words' language and number format.
std::string RangeText(const gui::Translation& words, const settings::Parameter& p);

// Whether the settings, changed as change says, pass FindConflict as far as
// the parameter with this key goes: the export dialog offers a choice only
// when the command-line tool would take it.
bool Takes(TextureSettings settings, const std::function<void(TextureSettings&)>& change, const char* key);

}  // namespace vundral::ui
