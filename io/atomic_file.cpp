#include "io/atomic_file.h"

#include <new>

#include "io/export_transaction.h"

namespace vundral {

Status WriteFileAtomically(const std::string& path, const std::uint8_t* data, std::size_t size,
                           ExportTransaction* transaction) {
  try {
    Status written = WriteThrough(transaction, [&](ExportTransaction& t) { return t.Add(path, data, size); });
    // The commit of a transaction of its own names no file when memory ran out.
    if (!written && written.Code() == ErrorCode::kOutOfMemory) return WithPath(ErrorCode::kCannotWrite, path, written);
    return written;
  } catch (const std::bad_alloc&) {
    return WithPath(ErrorCode::kCannotWrite, path, OutOfMemory(MemoryUse::kUnnamed));
  }
}

}  // namespace vundral
