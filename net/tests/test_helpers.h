// Small helpers shared by the net tests: hex, byte strings, a logger capture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/zu_logger.h"
#include "engine/console.h"
#include "net/net_bytes.h"

namespace nettest {

inline ZuFramework::ByteArray Bytes(std::string_view text) {
  return ZuFramework::ByteArray(text.begin(), text.end());
}

inline std::string Hex(const ZuFramework::ByteArray& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

inline ZuFramework::ByteArray FromHex(std::string_view hex) {
  ZuFramework::ByteArray out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

class LogCapture : public ZuFramework::IZuLoggerOutput {
 public:
  void Log(ZuFramework::ZuLogLevel level, std::string_view message, const engine::Object*) override {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(message)});
  }
  std::vector<std::string> Texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& l : lines_) out.push_back(l.second);
    return out;
  }
  // Lines that contain `part`.
  int Count(std::string_view part) const {
    int n = 0;
    for (const auto& t : Texts()) n += t.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  bool Any(std::string_view part) const { return Count(part) > 0; }
  std::string All() const {
    std::string out;
    for (const auto& t : Texts()) out += t + "\n";
    return out;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<ZuFramework::ZuLogLevel, std::string>> lines_;
};

// Puts a LogCapture on the framework logger for the test's life and keeps the
// console quiet.
class WithLogCapture {
 public:
  WithLogCapture() : capture(std::make_shared<LogCapture>()) {
    ZuFramework::ZuLogger::ResetForTests();
    engine::Console::SetStderrEnabled(false);
    ZuFramework::ZuLogger::AddLoggerOutput(capture);
  }
  ~WithLogCapture() {
    engine::Console::SetStderrEnabled(true);
    ZuFramework::ZuLogger::ResetForTests();
  }
  std::shared_ptr<LogCapture> capture;
};

}  // namespace nettest
