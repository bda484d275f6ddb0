#include "platform/image/export_transaction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace vundral {
namespace {

// The rename into a folder lasts through a power cut once the folder is
// flushed. A failure here comes after every file has been replaced, so it
// is not reported: the export is complete as far as any reader can tell.
void FlushFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  while (::fsync(fd) != 0 && errno == EINTR) {
  }
  ::close(fd);
}

}  // namespace

ExportTransaction::~ExportTransaction() { Abandon(); }

Expected<ReplacingFile*> ExportTransaction::Stage(const std::string& target) {
  try {
    auto file = std::make_unique<ReplacingFile>();
    if (Status s = file->Create(target); !s) return s;
    struct stat info {};
    const bool existed = ::stat(file->Destination().c_str(), &info) == 0;
    std::lock_guard<std::mutex> lock(mutex_);
    // Two files of one export with the same name would replace each other.
    if (!destinations_.insert(file->Destination()).second) return WithSystemError(ErrorCode::kCannotWrite, target, EEXIST);
    if (cleaned_.insert(file->Folder()).second) RemoveStaleTemporaryFiles(file->Folder(), kStaleSeconds);
    files_.reserve(files_.size() + 1);
    existed_.reserve(existed_.size() + 1);
    files_.push_back(std::move(file));
    existed_.push_back(existed);
    return files_.back().get();
  } catch (const std::bad_alloc&) {
    return WithPath(ErrorCode::kCannotWrite, target, OutOfMemory(MemoryUse::kUnnamed));
  }
}

Status ExportTransaction::Add(const std::string& target, const std::uint8_t* data, std::size_t size) {
  auto staged = Stage(target);
  if (!staged) return staged.AsStatus();
  ReplacingFile* file = staged.Value();
  int e = file->Write(data, size);
  if (e == 0) e = file->Finish();
  if (e == 0) return Status::Success();
  // The space is free again at once, not only when the export is abandoned.
  file->Discard();
  return WithSystemError(ErrorCode::kCannotWrite, target, e);
}

Status ExportTransaction::Commit() {
  std::lock_guard<std::mutex> lock(mutex_);
  try {
    // Every list the report needs is made before the first rename, so that
    // running out of memory cannot interrupt the sequence.
    std::vector<std::string> targets;
    targets.reserve(files_.size());
    for (const auto& file : files_) {
      if (!file->Finished()) {
        // A writer that failed has said why; this only keeps a careless
        // caller from committing half an export.
        Status unfinished = WithSystemError(ErrorCode::kCannotWrite, file->Target(), EIO);
        files_.clear();
        existed_.clear();
        return unfinished;
      }
      targets.push_back(file->Target());
    }
    std::set<std::string> folders;
    for (const auto& file : files_) folders.insert(file->Folder());
    std::vector<std::string> existing;
    std::vector<std::size_t> existingAt;
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (!existed_[i]) continue;
      existing.push_back(targets[i]);
      existingAt.push_back(i);
    }

    // Nothing in here allocates.
    std::size_t renamed = 0;
    int error = 0;
    for (; renamed < files_.size(); ++renamed) {
      if ((error = files_[renamed]->Replace()) != 0) break;
    }
    std::size_t replaced = 0;
    while (replaced < existingAt.size() && existingAt[replaced] < renamed) ++replaced;
    existing.resize(replaced);
    replaced_ = std::move(existing);
    if (renamed > 0) {
      for (const std::string& folder : folders) FlushFolder(folder);
    }
    const std::size_t failedAt = renamed;
    files_.clear();
    existed_.clear();
    if (error == 0) return Status::Success();

    const Status failed = WithSystemError(ErrorCode::kCannotWrite, targets[failedAt], error);
    if (renamed == 0) return failed;
    return Status::Failure(
        Error(ErrorCode::kExportIncomplete).Because(failed).Listing(std::move(targets)).Counted(std::int64_t(renamed)));
  } catch (const std::bad_alloc&) {
    files_.clear();
    existed_.clear();
    return OutOfMemory(MemoryUse::kUnnamed);
  }
}

void ExportTransaction::Abandon() {
  std::lock_guard<std::mutex> lock(mutex_);
  files_.clear();
  existed_.clear();
  destinations_.clear();
}

std::vector<std::string> ExportTransaction::Targets() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> targets;
  for (const auto& file : files_) targets.push_back(file->Target());
  return targets;
}

}  // namespace vundral
