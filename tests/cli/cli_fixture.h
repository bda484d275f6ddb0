// A test's own folder and runs of the built vundral-cli in it, as a user
// would start it from a shell.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vundral::cli_test {

namespace fs = std::filesystem;

struct Outcome {
  int Exit = -1;
  std::string Out, Err;
};

inline std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CliFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("vundral-" + std::string(test->test_suite_name()) + "-" +
                                        std::to_string(::getpid()) + "-" + test->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The tool with args (shell words); shellSetup runs in the same shell
  // first (a ulimit, say).
  Outcome Run(const std::string& args, const std::string& shellSetup = "") {
    const fs::path out = dir_ / ".stdout", err = dir_ / ".stderr";
    const std::string command = shellSetup + std::string("'") + VUNDRAL_CLI_PATH + "' " + args + " >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    Outcome o;
    o.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.Out = Slurp(out);
    o.Err = Slurp(err);
    fs::remove(out);
    fs::remove(err);
    return o;
  }

  std::string P(const std::string& name) const { return (dir_ / name).string(); }
  bool Empty() const { return fs::is_empty(dir_); }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

}  // namespace vundral::cli_test
