/*
 * Replaces the global allocation and deallocation functions so that every request passes one
 * counter, which records the count and the largest size and can turn a chosen request number, or
 * any request above a size, into std::bad_alloc. The test-facing functions only set or read shared
 * atomics: ResetCounters clears the count, largest size and fired flag, while the failure rules
 * stay until Disarm. Blocks come from malloc or aligned_alloc, and every delete form releases them
 * with free.
 */
#include "tests/reliability/allocation_faults.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/big_buffer.h"

namespace vundral::fault {
namespace {

constexpr std::int64_t kNever = -1;
constexpr std::size_t kNoSizeLimit = ~std::size_t(0);

std::atomic<std::int64_t> g_count{0};
std::atomic<std::int64_t> g_failNumber{kNever};
std::atomic<std::size_t> g_failAbove{kNoSizeLimit};
std::atomic<std::size_t> g_largest{0};
std::atomic<bool> g_fired{false};

bool ShouldFail(std::size_t bytes) {
  // fetch_add returns the value before the increment, so the first request after ResetCounters is
  // number 0.
  const std::int64_t number = g_count.fetch_add(1, std::memory_order_relaxed);
  std::size_t largest = g_largest.load(std::memory_order_relaxed);
  // A failed compare reloads largest, so the loop stops once any thread has stored a size at least
  // this big.
  while (bytes > largest && !g_largest.compare_exchange_weak(largest, bytes, std::memory_order_relaxed)) {
  }
  // The number rule fires only once because the count keeps rising; the size rule fires on every
  // larger request.
  const bool fail = number == g_failNumber.load(std::memory_order_relaxed) ||
                    bytes > g_failAbove.load(std::memory_order_relaxed);
  if (fail) g_fired.store(true, std::memory_order_relaxed);
  return fail;
}

void* Allocate(std::size_t bytes) {
  if (ShouldFail(bytes)) throw std::bad_alloc();
  // Asking for one byte when zero is requested keeps the result non-null.
  if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t bytes, std::align_val_t alignment) {
  if (ShouldFail(bytes)) throw std::bad_alloc();
  const std::size_t align = std::size_t(alignment);
  // aligned_alloc needs a size that is a multiple of the alignment: 100 bytes at 64 rounds to 128,
  // and 0 becomes one alignment unit.
  const std::size_t rounded = (bytes + align - 1) / align * align;
  if (void* p = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return p;
  throw std::bad_alloc();
}

// Big buffers that bypass operator new count and fail alike.
const bool g_bigBuffersChecked = [] {
  // Set during static initialization; a true result lets the big buffer proceed.
  big_buffer::SetAllocationCheck([](std::size_t bytes) { return !ShouldFail(bytes); });
  return true;
}();

}  // namespace

// Leaves the failure rules armed.
void ResetCounters() {
  g_count = 0;
  g_largest = 0;
  g_fired = false;
}
std::int64_t Allocations() { return g_count.load(); }
std::size_t LargestAllocation() { return g_largest.load(); }
void FailAllocationNumber(std::int64_t number) { g_failNumber = number; }
void FailAllocationsAbove(std::size_t bytes) { g_failAbove = bytes; }
void Disarm() {
  g_failNumber = kNever;
  g_failAbove = kNoSizeLimit;
}
bool Fired() { return g_fired.load(); }

}  // namespace vundral::fault

// The replaceable allocation functions; the nothrow forms and the array forms
// go through the same counter. Memory comes from malloc, so a sanitizer still
// sees every block.
void* operator new(std::size_t bytes) { return vundral::fault::Allocate(bytes); }
void* operator new[](std::size_t bytes) { return vundral::fault::Allocate(bytes); }
void* operator new(std::size_t bytes, std::align_val_t a) { return vundral::fault::AllocateAligned(bytes, a); }
void* operator new[](std::size_t bytes, std::align_val_t a) { return vundral::fault::AllocateAligned(bytes, a); }
// Counted like the throwing form, but a failure returns nullptr.
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return vundral::fault::Allocate(bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return vundral::fault::Allocate(bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
// The size and alignment arguments are ignored because every block came from malloc or
// aligned_alloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
