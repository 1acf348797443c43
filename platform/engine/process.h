// Runs a program directly, without a shell: the program and its arguments
// are passed as a vector, so nothing in them is interpreted. Its standard
// output is captured; standard input is empty; standard error goes to ours.
//
//   engine::ProcessResult r = engine::RunProcess("git", {"rev-parse", "HEAD"});
//   if (r.started && r.exitCode == 0) use(r.standardOutput);
//
// Blocks until the program exits (or the time-out, when one is given, kills
// it). A program name without "/" is looked up in PATH. Any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ProcessOptions {
  std::string workingDirectory;          // empty: ours
  std::optional<double> timeoutSeconds;  // none: wait as long as it runs
};

struct ProcessResult {
  bool started = false;   // false: it could not be started (see error)
  int exitCode = -1;      // the exit status; -1 when it did not exit normally
  int signal = 0;         // the signal that ended it, if one did
  bool timedOut = false;  // killed at the time-out
  std::string standardOutput;
  std::string error;  // why it could not be started or waited for
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options = {});

}  // namespace engine
