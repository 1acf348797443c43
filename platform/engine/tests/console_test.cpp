// The console: levels, exception text, the threaded and main-thread events.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/console.h"
#include "engine/engine.h"

namespace {

using engine::Console;
using engine::ConsoleMessage;
using engine::LogType;

struct CustomError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

TEST(Console, CaptureRecordsEachLevelInOrder) {
  engine::ConsoleCapture capture(false);
  Console::Log("plain");
  Console::Warning("careful");
  Console::Error("broken");
  Console::Exception(CustomError("bad input"));
  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].type, LogType::Log);
  EXPECT_EQ(lines[0].message, "plain");
  EXPECT_EQ(lines[1].type, LogType::Warning);
  EXPECT_EQ(lines[2].type, LogType::Error);
  EXPECT_EQ(lines[3].type, LogType::Exception);
  EXPECT_EQ(lines[3].message, "(anonymous namespace)::CustomError: bad input");
}

TEST(Console, StandardErrorGetsTheWholeMessage) {
  char path[] = "/tmp/zu-console-test-XXXXXX";
  const int file = mkstemp(path);
  ASSERT_GE(file, 0);
  std::fflush(stderr);
  const int saved = dup(2);
  dup2(file, 2);
  Console::Warning(std::string_view("before\0after", 12));
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  close(file);
  std::ifstream in(path, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path);
  EXPECT_EQ(written, std::string("Warning: before\0after\n", 22));
}

TEST(Console, StackTraceTravelsWithTheLineAndAssertIsItsOwnType) {
  engine::ConsoleCapture capture(false);
  Console::Write(LogType::Error, "upload failed", "at Upload()\nat Run()");
  Console::Write(LogType::Assert, "count >= 0", "at Check()");
  Console::Error("no trace");
  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].message, "upload failed");
  EXPECT_EQ(lines[0].stackTrace, "at Upload()\nat Run()");
  EXPECT_EQ(lines[1].type, LogType::Assert);
  EXPECT_EQ(engine::ToString(lines[1].type), "Assert");
  EXPECT_EQ(lines[1].stackTrace, "at Check()");
  EXPECT_EQ(lines[2].stackTrace, "");
}

TEST(Console, ExceptionPointerGivesTypeAndMessage) {
  engine::ConsoleCapture capture(false);
  try {
    throw std::out_of_range("index 7");
  } catch (...) {
    Console::Exception(std::current_exception());
  }
  try {
    throw 42;
  } catch (...) {
    Console::Exception(std::current_exception());
  }
  EXPECT_EQ(capture.Messages(LogType::Exception),
            (std::vector<std::string>{"std::out_of_range: index 7", "unknown exception"}));
}

TEST(Console, ThreadedEventRunsOnTheLoggingThreadAndMainFormOnTheMainThread) {
  engine::Engine engine;
  std::thread::id threadedOn, mainOn;
  std::string mainText;
  auto t1 = Console::messageReceivedThreaded().Add([&](const ConsoleMessage& m) {
    if (m.message == "from worker") threadedOn = std::this_thread::get_id();
  });
  auto t2 = Console::messageReceived().Add([&](const ConsoleMessage& m) {
    if (m.message == "from worker") {
      mainOn = std::this_thread::get_id();
      mainText = m.message;
    }
  });
  engine::ConsoleCapture capture(false);
  std::thread worker([] { Console::Log("from worker"); });
  auto workerId = worker.get_id();
  worker.join();
  EXPECT_EQ(threadedOn, workerId);
  EXPECT_TRUE(mainText.empty());  // not yet: delivered with the next frame
  engine.Tick();
  EXPECT_EQ(mainText, "from worker");
  EXPECT_EQ(mainOn, std::this_thread::get_id());
  Console::messageReceivedThreaded().Remove(t1);
  Console::messageReceived().Remove(t2);
}

TEST(Console, MainThreadLineRaisesTheMainFormAtOnce) {
  engine::Engine engine;
  int seen = 0;
  auto token = Console::messageReceived().Add([&](const ConsoleMessage& m) {
    if (m.type == LogType::Error) ++seen;
  });
  engine::ConsoleCapture capture(false);
  Console::Error("now");
  EXPECT_EQ(seen, 1);
  Console::messageReceived().Remove(token);
}

}  // namespace
