// Helpers shared by the core tests: a capturing logger output and a fixture
// that puts the logger's process-wide state back after each test.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "core/zu_logger.h"
#include "engine/application.h"
#include "engine/console.h"

namespace ZuFramework::testing {

class CaptureOutput : public IZuLoggerOutput {
 public:
  struct Line {
    ZuLogLevel level;
    std::string text;
    const engine::Object* target;
  };
  void Log(ZuLogLevel level, std::string_view message, const engine::Object* target) override {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(message), target});
  }
  std::vector<Line> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& l : lines()) out.push_back(l.text);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

// Drops the "HH:mm:ss.fff+00" time at the start of a line.
inline std::string WithoutTime(const std::string& line) {
  return line.size() >= 15 ? line.substr(15) : line;
}

class LoggerStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZuLogger::ResetForTests();
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
    engine::Console::SetStderrEnabled(false);
    capture = std::make_shared<CaptureOutput>();
    ZuLogger::AddLoggerOutput(capture);
  }
  void TearDown() override {
    engine::Console::SetStderrEnabled(true);
    ZuLogger::ResetForTests();
    engine::Application::ResetForTests();
  }
  std::shared_ptr<CaptureOutput> capture;
};

}  // namespace ZuFramework::testing
