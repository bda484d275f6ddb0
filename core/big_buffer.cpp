#include "core/big_buffer.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace vundral::big_buffer {
namespace {

std::atomic<bool> g_hugePages{true};
std::atomic<AllocationCheck> g_check{nullptr};

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kPage = 4096;
constexpr std::size_t kSpareChunks = 8;  // 16 MiB at most

std::size_t RoundUp(std::size_t bytes, std::size_t to) { return (bytes + to - 1) / to * to; }

// A fresh 2 MiB-aligned mapping of size bytes (a multiple of 2 MiB), marked
// for huge pages when they are wanted; nullptr when the system refuses.
void* MapAligned(std::size_t size) {
  // Map one huge page more than needed and cut off both ends so that the
  // block starts on a 2 MiB boundary; the kernel can then back it with
  // huge pages from its first byte.
  const std::size_t mapped = size + kHugePage;
  void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = RoundUp(start, kHugePage);
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::uintptr_t end = start + mapped;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  void* block = reinterpret_cast<void*>(aligned);
  if (g_hugePages) ::madvise(block, size, MADV_HUGEPAGE);
  return block;
}

// Medium blocks (kSharedBytes to kSharedLimit) share 2 MiB chunks, so that
// one huge-page fault brings in many of them: on a virtual machine a fresh
// 4 KiB page costs microseconds, a whole frame of 128 x 128 heights a
// millisecond. A chunk hands out page-aligned blocks from its start on; its
// space comes back when its last block is freed (blocks of one texture are
// made and freed together). A few empty chunks are kept for the next blocks.
class SharedChunks {
 public:
  // Room for every spare, so that freeing never allocates.
  SharedChunks() { spares_.reserve(kSpareChunks); }

  void* Allocate(std::size_t bytes) {
    const std::size_t size = RoundUp(bytes, kPage);
    std::uint8_t* block = nullptr;
    std::size_t dirty = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      while (!current_ || current_->Used + size > kHugePage) {
        if (!spares_.empty()) {
          current_ = spares_.back();
          spares_.pop_back();
          continue;
        }
        // Mapping a chunk and touching its first page (a huge page to clear)
        // takes long; other threads keep allocating meanwhile.
        lock.unlock();
        Chunk* fresh = NewChunk();
        lock.lock();
        if (!fresh) throw std::bad_alloc();
        if (current_ && current_->Used + size <= kHugePage) {
          Release(fresh);  // another thread made room first
        } else {
          current_ = fresh;
        }
      }
      Chunk& c = *current_;
      const std::size_t offset = c.Used;
      c.Used += size;
      ++c.Blocks;
      block = c.Base() + offset;
      // Below the high-water mark the chunk held earlier blocks: they are
      // cleared (below, outside the lock), so every block reads as zero.
      // Above it the mapping is still fresh.
      if (offset < c.Dirty) dirty = std::min(size, c.Dirty - offset);
      c.Dirty = std::max(c.Dirty, c.Used);
    }
    if (dirty > 0) std::memset(block, 0, dirty);
    return block;
  }

  void Free(void* block) noexcept {
    const auto base = reinterpret_cast<std::uintptr_t>(block) & ~(kHugePage - 1);
    std::lock_guard<std::mutex> lock(mutex_);
    Chunk* c = reinterpret_cast<Chunk*>(base);
    if (--c->Blocks > 0) return;
    // Empty: its space is free again.
    c->Used = kHeader;
    if (c != current_) Release(c);
  }

 private:
  // Kept in the chunk's first page, so a chunk is found from any of its
  // blocks by rounding the address down to 2 MiB.
  struct Chunk {
    std::size_t Used;    // bytes handed out, the header page included
    std::size_t Dirty;   // bytes ever handed out: beyond them it is zero
    std::size_t Blocks;  // blocks not yet freed
    std::uint8_t* Base() { return reinterpret_cast<std::uint8_t*>(this); }
  };
  static constexpr std::size_t kHeader = kPage;

  // Keeps an empty chunk as a spare, or gives it back; called with
  // mutex_ held.
  void Release(Chunk* c) noexcept {
    if (spares_.size() < kSpareChunks) {
      spares_.push_back(c);
      return;
    }
    ::munmap(c, kHugePage);
  }

  static Chunk* NewChunk() {
    void* memory = MapAligned(kHugePage);
    if (!memory) return nullptr;
    return new (memory) Chunk{kHeader, kHeader, 0};
  }

  std::mutex mutex_;
  Chunk* current_ = nullptr;  // where new blocks go
  // Empty chunks kept for later: the blocks of one step (a texture's frames)
  // are freed as the next step's are made, and handing their pages back to
  // the system only to fault in new ones costs more than keeping a few.
  std::vector<Chunk*> spares_;
};

// Never destroyed: blocks may be freed by destructors that run at exit.
SharedChunks& Shared() {
  static SharedChunks* chunks = new SharedChunks;
  return *chunks;
}

enum class Kind { kOwnMapping, kShared, kHeap };

Kind KindOf(std::size_t bytes) {
  if (bytes >= kMappedBytes) return Kind::kOwnMapping;
  if (bytes >= kSharedBytes && bytes <= kSharedLimit) return Kind::kShared;
  return Kind::kHeap;
}

}  // namespace

void SetHugePages(bool on) { g_hugePages = on; }

void SetAllocationCheck(AllocationCheck check) { g_check = check; }

void* Allocate(std::size_t bytes) {
  const Kind kind = KindOf(bytes);
  if (const AllocationCheck check = g_check.load(); check && kind != Kind::kHeap && !check(bytes))
    throw std::bad_alloc();
  switch (kind) {
    case Kind::kOwnMapping: {
      if (bytes > std::size_t(-1) - 2 * kHugePage) throw std::bad_alloc();
      void* block = MapAligned(RoundUp(bytes, kHugePage));
      if (!block) throw std::bad_alloc();
      return block;
    }
    case Kind::kShared:
      return Shared().Allocate(bytes);
    case Kind::kHeap:
      break;
  }
  void* block = ::operator new(bytes == 0 ? 1 : bytes);
  std::memset(block, 0, bytes);
  return block;
}

void Free(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  switch (KindOf(bytes)) {
    case Kind::kOwnMapping:
      ::munmap(block, RoundUp(bytes, kHugePage));
      return;
    case Kind::kShared:
      return Shared().Free(block);
    case Kind::kHeap:
      ::operator delete(block);
      return;
  }
}

}  // namespace vundral::big_buffer
