#include "platform/image/atomic_file.h"

#include <new>

#include "platform/image/replacing_file.h"

namespace vundral {
namespace {

Status Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const auto failure = [&path](int systemError) { return WithSystemError(ErrorCode::kCannotWrite, path, systemError); };
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..")
    return WithPath(ErrorCode::kCannotWrite, path, Fail(ErrorCode::kNotAFileName));
  ReplacingFile file;
  if (int e = file.Create(folder, name); e != 0) return failure(e);
  if (int e = file.Write(data, size); e != 0) return failure(e);
  if (int e = file.Close(); e != 0) return failure(e);
  if (int e = file.RenameTo(path); e != 0) return failure(e);
  return Status::Success();
}

}  // namespace

Status WriteFileAtomically(const std::string& path, const std::uint8_t* data, std::size_t size) {
  try {
    return Write(path, data, size);
  } catch (const std::bad_alloc&) {
    return WithPath(ErrorCode::kCannotWrite, path, OutOfMemory(MemoryUse::kUnnamed));
  }
}

}  // namespace vundral
