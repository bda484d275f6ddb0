// Out-of-memory on demand: this test program replaces the global operator
// new, so that a test can make one chosen allocation, or every allocation
// above a size, throw std::bad_alloc, on whichever thread it happens. That
// is how running out of memory looks to C++ code; the real thing cannot be
// brought about reliably on a machine with overcommit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vundral::fault {

// Counts every operator new from now on (all threads).
void ResetCounters();
std::int64_t Allocations();
// The largest single request since the last ResetCounters.
std::size_t LargestAllocation();

// The allocation with this number, counting from the last ResetCounters (0 =
// the next one), throws once; later ones succeed again, as after one big
// request that the system could not meet.
void FailAllocationNumber(std::int64_t number);
// Every allocation of more than bytes throws, until Disarm.
void FailAllocationsAbove(std::size_t bytes);
void Disarm();
// Whether an allocation has been made to fail since the last ResetCounters.
bool Fired();

// Disarms when it goes out of scope, whatever happened meanwhile.
class Armed {
 public:
  Armed() = default;
  ~Armed() { Disarm(); }
  Armed(const Armed&) = delete;
  Armed& operator=(const Armed&) = delete;
};

}  // namespace vundral::fault
