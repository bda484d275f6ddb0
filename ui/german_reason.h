// The engine and the image layer give their reasons in English, for the
// command-line tool and logs; the desktop program shows them in German.
#pragma once

#include <string>

namespace vundral::ui {

// Translates the known phrases of a reason; paths, numbers and system texts
// it does not know stay as they are.
std::string GermanReason(const std::string& reason);

}  // namespace vundral::ui
