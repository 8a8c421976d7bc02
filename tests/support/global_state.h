// The process-wide state that tests change: the settings record, the file
// paths and the environment variables the control reads. A listener takes a
// copy before every test and puts it back after, so a test that fails half
// way never leaks its changes into the next one.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "settings/config_data.h"
#include "settings/view_options.h"
#include "base/data_folder.h"

namespace orvanta::test {

class RestoreGlobals : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    settings_ = ConfigData;
    view_ = ViewSettings;
    paths_ = Paths();
    environment_.clear();
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      environment_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    ConfigData = settings_;
    ViewSettings = view_;
    Paths() = paths_;
    for (std::size_t i = 0; i < environment_.size(); ++i) {
      if (environment_[i])
        ::setenv(kVariables[i], environment_[i]->c_str(), 1);
      else
        ::unsetenv(kVariables[i]);
    }
  }

  // Installs the listener; call once from main.
  static void Install() { ::testing::UnitTest::GetInstance()->listeners().Append(new RestoreGlobals); }

 private:
  static constexpr const char* kVariables[] = {"ORVANTA_DATA_DIR", "ORVANTA_LOOPBACK_PORTS", "ORVANTA_REPLAY_FILE", "QT_QPA_PLATFORM",
                                               "ORVANTA_REGISTRY_FILE"};
  struct_CONFIG_DATA settings_;
  ViewOptions view_;
  FilePaths paths_;
  std::vector<std::optional<std::string>> environment_;
};

}  // namespace orvanta::test
