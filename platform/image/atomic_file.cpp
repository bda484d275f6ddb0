/*
 * Writes a whole file held in memory through the caller's export transaction, or through a
 * one-file transaction that is committed at once; running out of memory becomes a write error
 * naming the path.
 */
#include "platform/image/atomic_file.h"

#include <new>

#include "platform/image/export_transaction.h"

namespace vundral {

Status WriteFileAtomically(const std::string& path, const std::uint8_t* data, std::size_t size,
                           ExportTransaction* transaction) {
  try {
    return WriteThrough(transaction, [&](ExportTransaction& t) { return t.Add(path, data, size); });
  } catch (const std::bad_alloc&) {
    return WithPath(ErrorCode::kCannotWrite, path, OutOfMemory(MemoryUse::kUnnamed));
  }
}

}  // namespace vundral
