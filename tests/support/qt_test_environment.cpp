// One QApplication for the whole test program: Qt does not promise that an
// application can be made again after one has been destroyed.
#include <gtest/gtest.h>

#include <QApplication>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // No real display unless one is asked for (scripts/screenshots.sh sets
    // QT_QPA_PLATFORM=xcb under Xvfb for window-system rendering).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the program remembers (the Werkbank shown, the window's size)
    // goes to a scratch folder, never the user's: every test starts as a
    // first start.
    char folder[] = "/tmp/vundral-config-XXXXXX";
    if (::mkdtemp(folder) != nullptr) {
      configDir_ = folder;
      qputenv("XDG_CONFIG_HOME", folder);
    }
    application_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override {
    application_.reset();
    if (!configDir_.empty()) std::filesystem::remove_all(configDir_);
  }

 private:
  int argc_ = 1;
  char name_[16] = "vundral_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
  std::string configDir_;
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
