// The built vundral-cli run as a child process, as a shell would start it:
// its output captured, its resource limits set before it starts, its peak
// memory measured, and the test able to act on it while it runs (send a
// signal). A child that does not end within a generous time is killed and
// the test fails rather than hangs.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vundral::reliability {

struct ChildOutcome {
  int Exit = -1;    // the exit status, -1 when ended by a signal
  int Signal = 0;   // the signal that ended it
  std::string Out, Err;
  long PeakKiB = 0;  // largest resident set
  bool TimedOut = false;
};

struct ChildSetup {
  // RLIMIT_AS for the child, in bytes.
  std::optional<rlim_t> AddressSpace;
  // Called while the child runs; the child's process id.
  std::function<void(pid_t)> WhileRunning;
  std::chrono::seconds Limit{60};
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs program with args; out and err go to files in folder.
inline ChildOutcome RunChild(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& folder, const ChildSetup& setup = {}) {
  const std::string outPath = (folder / "child.out").string(), errPath = (folder / "child.err").string();
  // Everything the child needs is made before fork: after it, only calls
  // that are safe in a copy of a threaded process.
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
    if (setup.AddressSpace) {
      const rlimit limit{*setup.AddressSpace, *setup.AddressSpace};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ChildOutcome outcome;
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return outcome;
  }
  if (setup.WhileRunning) setup.WhileRunning(pid);
  const auto deadline = std::chrono::steady_clock::now() + setup.Limit;
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() > deadline && !outcome.TimedOut) {
      outcome.TimedOut = true;
      ::kill(pid, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(status)) outcome.Exit = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.Signal = WTERMSIG(status);
  outcome.PeakKiB = usage.ru_maxrss;
  outcome.Out = ReadAll(outPath);
  outcome.Err = ReadAll(errPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return outcome;
}

}  // namespace vundral::reliability
