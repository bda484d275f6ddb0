// The files of one export, replaced together or not at all.
//
// Every writer stages its file here: the bytes go to a temporary file beside
// the target (see replacing_file.h) and are flushed to the disk when the
// file is complete. Only when every file of the export is complete does
// Commit rename them over their targets, one after the other in one short
// sequence, and flush the folders. Until then nothing the user sees has
// changed: a failure, a cancel or an exception anywhere before Commit
// leaves every old file as it was and removes every temporary file (the
// destructor does). Should a rename fail halfway (rare: the disk was
// removed, a folder appeared in a file's place meanwhile) the error names
// exactly which files are new and which are still the old ones.
//
// Before anything is written, each target is known by the file it leads to
// (the existing file's device and inode, or its folder's device and inode
// and the name, links followed): two targets that lead to one file are
// refused, naming both. Before the first rename, every existing target,
// every file to be removed and every folder is checked for the immutable
// and append-only flags, which would stop a rename halfway.
//
// An export of a set takes the set's lock first (LockSet): a second
// exporter of the same set waits for it briefly, then is refused.
//
// Staging is safe from several threads at once (frames are written in
// parallel); Commit and the destructor are called by the owner alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/execution_context.h"
#include "core/status.h"
#include "io/replacing_file.h"

namespace vundral {

class ExportTransaction {
 public:
  // Temporary files of an earlier run that was killed are removed when a
  // file of the same name is staged and their writer is gone; those of an
  // older program, which carry no writer, once they are this old.
  static constexpr long kStaleSeconds = 24L * 60 * 60;
  // How long LockSet waits for another exporter of the same set.
  static constexpr int kLockWaitMilliseconds = 2000;

  ExportTransaction() = default;
  ~ExportTransaction();
  ExportTransaction(const ExportTransaction&) = delete;
  ExportTransaction& operator=(const ExportTransaction&) = delete;

  // A new temporary file for target, to be written and finished by the
  // caller; it belongs to the transaction. Refuses a target that is not a
  // regular file (or a link to one, or nothing yet) and a target staged
  // before. Errors name target.
  Expected<ReplacingFile*> Stage(const std::string& target);
  // Takes the lock of the set "<stem>.*": an advisory lock (flock) on the
  // file ".<name>.lock" in the stem's folder (<name> the last part of
  // stem), made when missing and removed again when the transaction ends;
  // the folder itself is locked when no file can be made there. Held until
  // the transaction is committed, abandoned or destroyed. Another holder is
  // waited for up to waitMilliseconds (or until cancel), then kExportLocked.
  Status LockSet(const std::string& stem, int waitMilliseconds = kLockWaitMilliseconds,
                 const CancelToken& cancel = {});
  // A file of an earlier set that the new one no longer contains: removed
  // after the last rename, and then counted among the replaced files.
  void RemoveAfterCommit(const std::string& path);
  // Stage, write the bytes, finish: for writers that have the whole file in
  // memory.
  Status Add(const std::string& target, const std::uint8_t* data, std::size_t size);

  // Renames every staged file over its target, in the order staged, removes
  // the files given to RemoveAfterCommit, then flushes the folders. Fails
  // without changing anything when a staged file was never finished (its
  // writer failed) or when a target, a file to remove or a folder is
  // immutable or append-only (EPERM, naming it). After a failure halfway
  // the error (kExportIncomplete) lists every target, the replaced ones
  // first. The transaction is spent either way.
  Status Commit();
  // Removes every temporary file not renamed yet; the destructor does too.
  void Abandon();

  // The targets staged, in order.
  std::vector<std::string> Targets() const;
  // The targets that existed before and have been replaced by Commit (and
  // the files removed, after them), handed
  // over without a copy: nothing after a Commit can run out of memory.
  std::vector<std::string> TakeReplaced() { return std::move(replaced_); }

 private:
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<ReplacingFile>> files_;
  // What a target leads to: device and inode of the file, or of its folder
  // with the name when the file does not exist yet.
  struct Identity {
    unsigned long long Device = 0, Inode = 0;
    std::string Name;
    auto operator<=>(const Identity&) const = default;
  };
  std::map<Identity, std::string> destinations_;
  // Per folder, read once: the stale temporary files by target name.
  std::map<std::string, std::map<std::string, std::vector<std::string>>> stale_;
  std::vector<std::string> removals_;
  int lock_ = -1;
  std::string lockPath_;
  void Unlock();
  std::vector<bool> existed_;
  std::vector<std::string> replaced_;
};

// Writes one file through a transaction of its own (a whole export of one
// file), or through the caller's: for the writers of image_io.h and
// animation_io.h, which take an optional transaction.
template <class Write>
Status WriteThrough(ExportTransaction* transaction, const Write& write) {
  if (transaction) return write(*transaction);
  ExportTransaction own;
  if (Status s = write(own); !s) return s;
  return own.Commit();
}

}  // namespace vundral
