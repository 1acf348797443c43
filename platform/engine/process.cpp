#include "engine/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace engine {

namespace {

struct Fd {
  int fd = -1;
  ~Fd() { Close(); }
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

std::string ErrorText(const std::string& what, int err) {
  return what + ": " + std::strerror(err);
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options) {
  ProcessResult result;
  if (program.empty()) {
    result.error = "no program given";
    return result;
  }
  Fd readEnd, writeEnd;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    result.error = ErrorText("cannot make a pipe", errno);
    return result;
  }
  readEnd.fd = fds[0];
  writeEnd.fd = fds[1];

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, STDOUT_FILENO);
  if (!options.workingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  const bool searchPath = program.find('/') == std::string::npos;
  const int rc = searchPath ? ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                            : ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    result.error = ErrorText("cannot start " + program, rc);
    return result;
  }
  result.started = true;
  writeEnd.Close();

  using Clock = std::chrono::steady_clock;
  const auto deadline = options.timeoutSeconds
                            ? std::optional<Clock::time_point>(
                                  Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(*options.timeoutSeconds)))
                            : std::nullopt;
  char buffer[4096];
  for (;;) {
    int waitMs = -1;
    if (deadline) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) {
        ::kill(pid, SIGKILL);
        result.timedOut = true;
        break;
      }
      waitMs = static_cast<int>(left);
    }
    pollfd p{readEnd.fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, waitMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      result.error = ErrorText("cannot read the output", errno);
      ::kill(pid, SIGKILL);
      break;
    }
    if (ready == 0) continue;  // the deadline check above ends it
    const ssize_t n = ::read(readEnd.fd, buffer, sizeof buffer);
    if (n > 0) {
      result.standardOutput.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;  // every writer closed its end
    } else if (errno != EINTR) {
      result.error = ErrorText("cannot read the output", errno);
      ::kill(pid, SIGKILL);
      break;
    }
  }

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      result.error = ErrorText("cannot wait for " + program, errno);
      return result;
    }
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace engine
