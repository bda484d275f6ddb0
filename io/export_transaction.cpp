#include "io/export_transaction.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <new>
#include <thread>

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

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ExportTransaction::~ExportTransaction() { Abandon(); }

Status ExportTransaction::LockSet(const std::string& stem, int waitMilliseconds, const CancelToken& cancel) {
  try {
    Unlock();
    const std::string folder = FolderOf(stem);
    std::string path = folder + "/." + NameOf(stem) + ".lock";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    for (;;) {
      // An append-only folder would keep the lock file for good.
      bool isFolder = AppendOnlyOrImmutable(folder);
      int fd = isFolder ? -1 : ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
      // Another user's lock file locks as well when it can only be read.
      if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) {
        // A folder that takes no new file (the targets may be links out of it).
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return Status::Success();  // staging will say why the folder cannot be used
        isFolder = true;
      }
      int got;
      while ((got = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
      }
      if (got == 0) {
        // The holder before may have removed the file while this one waited
        // for it: a lock on a removed file locks nothing.
        struct stat held {}, named {};
        if (isFolder || (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
                         held.st_dev == named.st_dev && held.st_ino == named.st_ino)) {
          // Moves: nothing here can run out of memory with the lock held.
          if (!isFolder) lockPath_ = std::move(path);
          lock_ = fd;
          return Status::Success();
        }
        ::close(fd);
        continue;
      }
      const int error = errno;
      ::close(fd);
      if (error != EWOULDBLOCK) return Status::Success();  // a file system without locks
      if (cancel.Cancelled()) return Cancelled();
      if (std::chrono::steady_clock::now() >= deadline)
        return Status::Failure(Error(ErrorCode::kExportLocked).At(isFolder ? folder : path));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  } catch (const std::bad_alloc&) {
    return OutOfMemory(MemoryUse::kUnnamed);
  }
}

void ExportTransaction::Unlock() {
  if (lock_ < 0) return;
  // Removed while still held, so that the next exporter makes a new one.
  if (!lockPath_.empty()) ::unlink(lockPath_.c_str());
  ::close(lock_);
  lock_ = -1;
  lockPath_.clear();
}

void ExportTransaction::RemoveAfterCommit(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  removals_.push_back(path);
}

Expected<ReplacingFile*> ExportTransaction::Stage(const std::string& target) {
  try {
    auto file = std::make_unique<ReplacingFile>();
    if (Status s = file->Create(target); !s) return s;
    struct stat info {};
    const bool existed = ::stat(file->Destination().c_str(), &info) == 0;
    Identity identity;
    if (existed) {
      identity.Device = info.st_dev;
      identity.Inode = info.st_ino;
    } else {
      struct stat folder {};
      if (::stat(file->Folder().c_str(), &folder) != 0) return WithSystemError(ErrorCode::kCannotWrite, target, errno);
      identity.Device = folder.st_dev;
      identity.Inode = folder.st_ino;
      identity.Name = NameOf(file->Destination());
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Two files of one export that lead to one file would replace each other.
    if (const auto at = destinations_.find(identity); at != destinations_.end())
      return Status::Failure(Error(ErrorCode::kSameDestination).At(target).Listing({at->second, target}));
    auto folder = stale_.find(file->Folder());
    if (folder == stale_.end())
      folder = stale_.emplace(file->Folder(), StaleTemporaryFiles(file->Folder(), kStaleSeconds)).first;
    if (auto left = folder->second.find(KeptNameOf(NameOf(file->Destination()))); left != folder->second.end()) {
      for (const std::string& name : left->second) RemoveStaleTemporaryFile(file->Folder(), name);
      folder->second.erase(left);
    }
    files_.reserve(files_.size() + 1);
    existed_.reserve(existed_.size() + 1);
    // The last step that can fail: from here on the file is in whole.
    destinations_.emplace(std::move(identity), target);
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
  // The set's lock goes once the mutex is released, whatever happens.
  struct Unlocker {
    ExportTransaction* t;
    ~Unlocker() { t->Unlock(); }
  } unlocker{this};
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
    for (const std::string& path : removals_) folders.insert(FolderOf(path));
    // Seen now, an immutable or append-only file or folder stops nothing
    // halfway.
    const auto unchangeable = [&]() -> const std::string* {
      for (std::size_t i = 0; i < files_.size(); ++i) {
        if (existed_[i] && AppendOnlyOrImmutable(files_[i]->Destination())) return &targets[i];
      }
      for (const std::string& path : removals_) {
        if (AppendOnlyOrImmutable(path)) return &path;
      }
      for (const std::string& folder : folders) {
        if (AppendOnlyOrImmutable(folder)) return &folder;
      }
      return nullptr;
    };
    if (const std::string* fixed = unchangeable()) {
      Status refused = WithSystemError(ErrorCode::kCannotWrite, *fixed, EPERM);
      files_.clear();
      existed_.clear();
      removals_.clear();
      return refused;
    }
    std::vector<std::string> existing;
    existing.reserve(files_.size() + removals_.size());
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
    // The old files the new set no longer has go only once it is complete.
    if (error == 0) {
      for (std::string& path : removals_) {
        if (::unlink(path.c_str()) == 0) existing.push_back(std::move(path));
      }
    }
    removals_.clear();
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
  removals_.clear();
  stale_.clear();
  Unlock();
}

std::vector<std::string> ExportTransaction::Targets() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> targets;
  for (const auto& file : files_) targets.push_back(file->Target());
  return targets;
}

}  // namespace vundral
