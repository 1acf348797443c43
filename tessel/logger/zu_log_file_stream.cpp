/*
 * Creates a file only if its name is free and writes to it through a buffered C stream. The object
 * from CreateNew owns that stream; length() counts bytes handed to the stream, so it can run ahead
 * of the disk until Flush or Close. Failed writes, flushes and closes throw with errno and the
 * path, while the destructor closes silently.
 */
#include "tessel/logger/zu_log_file_stream.h"

#include <cerrno>
#include <system_error>

namespace Zuvanti::Tessel::Logger {

namespace {

// Entries are short: a larger buffer keeps a batch of them to a few writes.
constexpr std::size_t kStreamBufferSize = 64 * 1024;

}  // namespace

std::unique_ptr<ZuLogFileStream> ZuLogFileStream::CreateNew(const std::filesystem::path& path) {
  // "x": O_EXCL, so an existing file is left exactly as it is.
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  if (file == nullptr) {
    // Saved at once, because later calls may overwrite errno.
    const int error = errno;
    if (error == EEXIST) return nullptr;
    throw std::filesystem::filesystem_error("cannot create the log file", path,
                                            std::error_code(error, std::generic_category()));
  }
  std::setvbuf(file, nullptr, _IOFBF, kStreamBufferSize);
  return std::unique_ptr<ZuLogFileStream>(new ZuLogFileStream(path, file));
}

ZuLogFileStream::ZuLogFileStream(std::filesystem::path path, std::FILE* file)
    : path_(std::move(path)), file_(file) {}

ZuLogFileStream::~ZuLogFileStream() {
  if (file_ != nullptr) std::fclose(file_);
}

void ZuLogFileStream::Fail(const char* what) const {
  throw std::filesystem::filesystem_error(what, path_, std::error_code(errno, std::generic_category()));
}

void ZuLogFileStream::Write(const std::uint8_t* data, std::size_t count) {
  if (file_ == nullptr) {
    // Fail reads errno, which no system call has set here.
    errno = EBADF;
    Fail("the log file is closed");
  }
  if (count == 0) return;
  if (std::fwrite(data, 1, count, file_) != count) Fail("cannot write the log file");
  length_ += static_cast<std::int64_t>(count);
}

void ZuLogFileStream::Flush() {
  if (file_ != nullptr && std::fflush(file_) != 0) Fail("cannot flush the log file");
}

void ZuLogFileStream::Close() {
  if (file_ == nullptr) return;
  std::FILE* file = file_;
  // fclose ends the stream even when it fails, so the pointer is cleared first and the destructor
  // cannot close it twice.
  file_ = nullptr;
  if (std::fclose(file) != 0) Fail("cannot close the log file");
}

}  // namespace Zuvanti::Tessel::Logger
