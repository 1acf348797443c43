#include "engine/write_whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Unique within the process and across processes, so two writers of one
// folder never share a temporary file.
fs::path TemporaryNameFor(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  std::string name = target.filename().string();
  name += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  return target.parent_path() / name;
}

[[noreturn]] void Fail(const char* what, const fs::path& path, int error) {
  throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// Writes every byte to fd, retrying short writes; false with errno set on failure.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

void WriteWholeFile(const fs::path& path, std::string_view bytes) {
  const fs::path temp = TemporaryNameFor(path);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot create the file", path, errno);
  auto discard = [&](const char* what, int error) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    Fail(what, path, error);
  };
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    discard("cannot write the file", error);
  }
  if (::close(fd) != 0) discard("cannot write the file", errno);
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) discard("cannot replace the file", ec.value());
}

}  // namespace engine
