// Long engine operations report how far they are through an optional sink,
// called on the calling thread, at most a few times per second.
#pragma once

#include <functional>

namespace vundral {

// fraction runs from 0 to 1.
using Progress = std::function<void(double fraction)>;

}  // namespace vundral
