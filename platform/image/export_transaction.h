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
// Staging is safe from several threads at once (frames are written in
// parallel); Commit and the destructor are called by the owner alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/status.h"
#include "platform/image/replacing_file.h"

namespace vundral {

class ExportTransaction {
 public:
  // Temporary files of an earlier run that was killed are removed from a
  // folder the first time a file is staged there, once they are this old.
  static constexpr long kStaleSeconds = 24L * 60 * 60;

  ExportTransaction() = default;
  ~ExportTransaction();
  ExportTransaction(const ExportTransaction&) = delete;
  ExportTransaction& operator=(const ExportTransaction&) = delete;

  // A new temporary file for target, to be written and finished by the
  // caller; it belongs to the transaction. Refuses a target that is not a
  // regular file (or a link to one, or nothing yet) and a target staged
  // before. Errors name target.
  Expected<ReplacingFile*> Stage(const std::string& target);
  // Stage, write the bytes, finish: for writers that have the whole file in
  // memory.
  Status Add(const std::string& target, const std::uint8_t* data, std::size_t size);

  // Renames every staged file over its target, in the order staged, then
  // flushes their folders. Fails without changing anything when a staged
  // file was never finished (its writer failed). After a failure halfway
  // the error (kExportIncomplete) lists every target, the replaced ones
  // first. The transaction is spent either way.
  Status Commit();
  // Removes every temporary file not renamed yet; the destructor does too.
  void Abandon();

  // The targets staged, in order.
  std::vector<std::string> Targets() const;
  // The targets that existed before and have been replaced by Commit, handed
  // over without a copy: nothing after a Commit can run out of memory.
  std::vector<std::string> TakeReplaced() { return std::move(replaced_); }

 private:
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<ReplacingFile>> files_;
  std::set<std::string> destinations_;
  std::set<std::string> cleaned_;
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
