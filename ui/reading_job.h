// Reading a file the user named without ever freezing the window: a
// regular file is read at once (its size is known and its bytes are there),
// anything else (a named pipe, a device) may keep the reader waiting for a
// writer, so it is read on the background job, with the status bar's
// "Abbrechen". The readers never block for good (core/waiting_read.h); the
// job only keeps the window answering while they wait.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/execution_context.h"
#include "ui/jobs.h"
#include "ui/program.h"

namespace vundral::ui {

// Whether path is there and neither a regular file nor a folder.
bool MayKeepReaderWaiting(const std::string& path);
// "Lese „path“ …", the status text while such a file is read.
std::string ReadingMessage(const gui::Translation& words, const std::string& path);

// read(cancel) on the background job when path may keep it waiting (and no
// other job runs), at once otherwise; done(result) on the GUI thread either
// way. A cancelled read gives what read gives then (Cancelled()).
template <class Result>
void ReadThen(Program& program, const std::string& path, std::function<Result(const CancelToken&)> read,
              std::function<void(Result)> done) {
  if (!MayKeepReaderWaiting(path) || program.JobRunning()) {
    done(read(CancelToken()));
    return;
  }
  auto result = std::make_shared<std::optional<Result>>();
  program.Job->Start(
      ReadingMessage(program.Words, path),
      [read = std::move(read), result](const ExecutionContext& context) { result->emplace(read(context.Cancel)); },
      [done = std::move(done), result](bool /*cancelled*/) { done(std::move(**result)); });
}

}  // namespace vundral::ui
