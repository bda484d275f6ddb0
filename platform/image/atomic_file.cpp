#include "platform/image/atomic_file.h"

#include <new>

#include "platform/image/picture_decoders.h"
#include "platform/image/replacing_file.h"

namespace vundral {
namespace {

Status Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const auto failure = [&path](const std::string& reason) {
    return Status::Failure("cannot write " + path + ": " + reason);
  };
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return failure("not a file name");
  ReplacingFile file;
  if (int e = file.Create(folder, name); e != 0) return failure(picture::SystemReason(e));
  if (int e = file.Write(data, size); e != 0) return failure(picture::SystemReason(e));
  if (int e = file.Close(); e != 0) return failure(picture::SystemReason(e));
  if (int e = file.RenameTo(path); e != 0) return failure(picture::SystemReason(e));
  return Status::Success();
}

}  // namespace

Status WriteFileAtomically(const std::string& path, const std::uint8_t* data, std::size_t size) {
  try {
    return Write(path, data, size);
  } catch (const std::bad_alloc&) {
    return Status::Failure("cannot write " + path + ": not enough memory");
  }
}

}  // namespace vundral
