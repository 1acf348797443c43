#include "engine/process.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using engine::RunProcess;

// Every run here is capped, so a broken spawn cannot hang the suite.
engine::ProcessOptions Capped(double seconds = 10, std::string folder = {}) {
  engine::ProcessOptions o;
  o.timeoutSeconds = seconds;
  o.workingDirectory = std::move(folder);
  return o;
}

TEST(Process, CapturesStandardOutputAndExitCode) {
  auto r = RunProcess("printf", {"%s\\n%s\\n", "first line", "second"}, Capped());
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.standardOutput, "first line\nsecond\n");

  auto failing = RunProcess("/bin/sh", {"-c", "echo out; exit 3"}, Capped());
  EXPECT_EQ(failing.exitCode, 3);
  EXPECT_EQ(failing.standardOutput, "out\n");
}

TEST(Process, PassesArgumentsWithoutAShell) {
  // Shell syntax in an argument stays text.
  auto r = RunProcess("echo", {"$HOME;", "`id`", "a b"}, Capped());
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.standardOutput, "$HOME; `id` a b\n");
}

TEST(Process, ReportsAProgramThatCannotStart) {
  auto r = RunProcess("/nonexistent/zu-program", {}, Capped());
  EXPECT_FALSE(r.started);
  EXPECT_NE(r.error.find("cannot start /nonexistent/zu-program"), std::string::npos);
  EXPECT_FALSE(RunProcess("", {}).started);
}

TEST(Process, RunsInTheGivenFolderAndStopsAtTheTimeOut) {
  auto here = RunProcess("pwd", {}, Capped(10, "/"));
  EXPECT_EQ(here.standardOutput, "/\n");
  auto slow = RunProcess("sleep", {"30"}, Capped(0.2));
  EXPECT_TRUE(slow.timedOut);
  EXPECT_EQ(slow.signal, 9);
}

}  // namespace
