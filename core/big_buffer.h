// Storage for the big arrays of the pipeline (height fields, slope maps,
// pixmaps): where the time goes is the first touch of fresh memory, so
//  - a block of 2 MiB or more is mapped on its own, aligned to 2 MiB and
//    marked for transparent huge pages (madvise): one page fault then
//    brings in 2 MiB instead of 4 KiB;
//  - blocks from 64 KiB to 1 MiB share such 2 MiB chunks (a chunk's space
//    comes back when all its blocks are freed);
//  - new storage reads as zero without being written (fresh mappings are
//    zero; smaller blocks are cleared), and elements made without a value
//    are left as the storage holds them: BigVector<double>(n) is n zeros at
//    the cost of the page faults alone, and an array that is overwritten
//    anyway is never filled first. (A vector shrunk and grown again keeps
//    the old values in the regrown part.)
// Other blocks come from operator new, like any other allocation.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace vundral {

namespace big_buffer {

// Blocks of at least this many bytes are mapped on their own.
inline constexpr std::size_t kMappedBytes = std::size_t(2) << 20;
// Blocks from kSharedBytes up to kSharedLimit share 2 MiB chunks.
inline constexpr std::size_t kSharedBytes = std::size_t(64) << 10;
inline constexpr std::size_t kSharedLimit = std::size_t(1) << 20;

// Zeroed storage of bytes bytes; throws std::bad_alloc.
void* Allocate(std::size_t bytes);
void Free(void* block, std::size_t bytes) noexcept;

// Whether huge pages are asked for (tests and the benchmark turn them off
// to measure the difference); on by default.
void SetHugePages(bool on);

// Tests that make allocations fail on demand replace operator new; blocks
// that do not come from it (mapped or shared ones) ask this check first and
// throw std::bad_alloc when it says no. None by default.
using AllocationCheck = bool (*)(std::size_t bytes);
void SetAllocationCheck(AllocationCheck check);

}  // namespace big_buffer

template <class T>
class BigAllocator {
 public:
  using value_type = T;

  BigAllocator() noexcept = default;
  template <class U>
  BigAllocator(const BigAllocator<U>&) noexcept {}  // NOLINT: rebinding

  T* allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(big_buffer::Allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { big_buffer::Free(p, n * sizeof(T)); }

  // Made without a value: left as the storage holds it (zero when new).
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <class U>
  bool operator==(const BigAllocator<U>&) const noexcept {
    return true;
  }
};

template <class T>
using BigVector = std::vector<T, BigAllocator<T>>;

// A BigVector that also converts to and from std::vector<T> (by copying)
// and compares with one, so that reference code and tests written with
// plain vectors take it as it is.
template <class T>
class BigArray : public BigVector<T> {
  using Base = BigVector<T>;

 public:
  using Base::Base;
  BigArray() = default;
  BigArray(const std::vector<T>& values) : Base(values.begin(), values.end()) {}  // NOLINT: by design
  BigArray& operator=(const std::vector<T>& values) {
    this->assign(values.begin(), values.end());
    return *this;
  }
  operator std::vector<T>() const { return std::vector<T>(this->begin(), this->end()); }  // NOLINT

  friend bool operator==(const BigArray& a, const BigArray& b) {
    return static_cast<const Base&>(a) == static_cast<const Base&>(b);
  }
  friend bool operator==(const BigArray& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
};

}  // namespace vundral
