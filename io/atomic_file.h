// Whole files written in one go: the bytes go to a temporary file in the
// target's folder that is renamed over the target, so an existing file is
// either replaced whole or left as it was, and no temporary file stays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/status.h"

namespace vundral {

class ExportTransaction;

// The error names the path and the system's reason. Safe from several
// threads for different paths. With a transaction the file only waits in it
// for its Commit (see export_transaction.h); links, permissions and targets
// that are not regular files are handled as replacing_file.h says.
Status WriteFileAtomically(const std::string& path, const std::uint8_t* data, std::size_t size,
                           ExportTransaction* transaction = nullptr);

}  // namespace vundral
