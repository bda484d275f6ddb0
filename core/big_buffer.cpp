#include "core/big_buffer.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace vundral::big_buffer {
namespace {

std::atomic<bool> g_hugePages{true};

constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::size_t RoundUp(std::size_t bytes, std::size_t to) { return (bytes + to - 1) / to * to; }

}  // namespace

void SetHugePages(bool on) { g_hugePages = on; }

void* Allocate(std::size_t bytes) {
  if (bytes < kMappedBytes) {
    void* block = ::operator new(bytes == 0 ? 1 : bytes);
    std::memset(block, 0, bytes);
    return block;
  }
  if (bytes > std::size_t(-1) - 2 * kHugePage) throw std::bad_alloc();
  // Map one huge page more than needed and cut off both ends so that the
  // block starts on a 2 MiB boundary; the kernel can then back it with
  // huge pages from its first byte.
  const std::size_t size = RoundUp(bytes, kHugePage);
  const std::size_t mapped = size + kHugePage;
  void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = RoundUp(start, kHugePage);
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::uintptr_t end = start + mapped;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  void* block = reinterpret_cast<void*>(aligned);
  if (g_hugePages) ::madvise(block, size, MADV_HUGEPAGE);
  return block;
}

void Free(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes < kMappedBytes) {
    ::operator delete(block);
    return;
  }
  ::munmap(block, RoundUp(bytes, kHugePage));
}

}  // namespace vundral::big_buffer
