// One error of every code, memory use and picture detail, for the tests that
// check each language has a text for each.
#pragma once

#include <cerrno>
#include <vector>

#include "core/status.h"

namespace vundral::testing {

// Builds one sample Error for each code in kAllErrorCodes, each with the same path, size, frame
// count and counts. It adds variants: one per memory use for out-of-memory, one per picture detail
// for unsupported or corrupt pictures, and one per file kind for not-a-regular-file. It adds
// listings for same-destination and incomplete export, and a system-error variant and a cause
// variant for read, write and reference-picture errors.
inline std::vector<Error> EveryError() {
  std::vector<Error> errors;
  const auto sample = [](ErrorCode code) {
    return Error(code).At("/tmp/w.png").Sized(4, 3).WithFrames(2).Counted(1, 2);
  };
  for (ErrorCode code : kAllErrorCodes) {
    errors.push_back(sample(code));
    if (code == ErrorCode::kOutOfMemory) {
      for (MemoryUse use : kAllMemoryUses) {
        Error e = sample(code);
        e.Memory = use;
        errors.push_back(e);
      }
    }
    if (code == ErrorCode::kUnsupportedPicture || code == ErrorCode::kCorruptPicture) {
      for (PictureDetail detail : kAllPictureDetails) {
        Error e = sample(code);
        e.Picture = detail;
        errors.push_back(e);
      }
    }
    if (code == ErrorCode::kNotARegularFile) {
      for (FileKind kind : kAllFileKinds) errors.push_back(sample(code).Is(kind));
    }
    if (code == ErrorCode::kSameDestination) errors.push_back(sample(code).Listing({"/tmp/w.png", "./w.json"}));
    if (code == ErrorCode::kExportIncomplete) {
      Error e = sample(code).Listing({"/tmp/w.png", "/tmp/w.webp", "/tmp/w.json"});
      // The cause is a write failure with EISDIR on the second of the three listed paths, so texts
      // that nest a cause inside a listing get a case.
      e.Because(Status::Failure(Error(ErrorCode::kCannotWrite).At("/tmp/w.webp").System(EISDIR)));
      errors.push_back(e);
    }
    if (code == ErrorCode::kCannotRead || code == ErrorCode::kCannotWrite || code == ErrorCode::kReferencePicture) {
      Error bySystem = sample(code);
      bySystem.SystemError = ENOENT;
      errors.push_back(bySystem);
      Error byCause = sample(code);
      // The cause is itself a full sample, so the nested text carries a path, size and counts as
      // well.
      byCause.Causes.push_back(Status::Failure(sample(ErrorCode::kTruncatedFile)));
      errors.push_back(byCause);
    }
  }
  return errors;
}

}  // namespace vundral::testing
