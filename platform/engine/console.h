// The engine console: log, warning, error, assert and exception lines,
// written to standard error and raised as events.
//
//   engine::Console::Log("Persist path: /data");
//   engine::Console::Exception(std::current_exception());
//   engine::Console::Write(engine::LogType::Error, "upload failed", "at Upload()\nat Run()");
//   engine::ConsoleCapture capture;   // in a test: records every line
//   EXPECT_TRUE(capture.Contains(engine::LogType::Error, "boom"));
//
// Any thread may log. messageReceivedThreaded() is raised on the thread that
// logged; messageReceived() is raised on the main thread: at once for lines
// logged there, in the next frame (through the main-thread queue) for lines
// logged on other threads.
#pragma once

#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"

namespace engine {

enum class LogType { Log, Warning, Error, Exception, Assert };

std::string_view ToString(LogType type);

struct ConsoleMessage {
  LogType type = LogType::Log;
  std::string message;
  std::string stackTrace;  // empty unless the writer gave one
};

class Console {
 public:
  static void Log(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  // Writes "<type>: <what>" with the exception's demangled type name; a value
  // that is not a std::exception is written as "unknown exception".
  static void Exception(std::exception_ptr error);
  static void Exception(const std::exception& error);
  static void Write(LogType type, std::string_view message);
  // The same with a stack trace, which standard error shows on the lines
  // after the message and the events carry in ConsoleMessage::stackTrace.
  static void Write(LogType type, std::string_view message, std::string_view stackTrace);

  // The text Exception writes for an error, without logging it.
  static std::string Describe(std::exception_ptr error);
  static std::string Describe(const std::exception& error);

  static Event<const ConsoleMessage&>& messageReceivedThreaded();
  static Event<const ConsoleMessage&>& messageReceived();

  // Standard error output on or off (on by default); events are raised either way.
  static void SetStderrEnabled(bool enabled);
  static bool stderrEnabled();

  // Removes every handler of both events; for tests.
  static void ResetForTests();
};

// Records every console line while it lives (from any thread), in order.
class ConsoleCapture {
 public:
  // echoToStderr false silences standard error while any such capture lives.
  explicit ConsoleCapture(bool echoToStderr = true);
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  std::vector<ConsoleMessage> lines() const;
  std::vector<std::string> Messages(LogType type) const;
  std::size_t Count(LogType type) const;
  // True when a line of that type contains the text.
  bool Contains(LogType type, std::string_view text) const;
  bool Contains(std::string_view text) const;
  void Clear();

 private:
  mutable std::mutex linesMutex_;
  std::vector<ConsoleMessage> lines_;  // guarded by linesMutex_
  EventToken token_ = 0;
  bool silenced_ = false;
};

}  // namespace engine
