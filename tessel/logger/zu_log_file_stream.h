// A client-log file open for writing: made new (a file of the same name is
// never truncated or appended to), buffered, with the count of bytes written.
//
//   auto file = ZuLogFileStream::CreateNew(dir / "2024031508_01.qz");   // null: the name is taken
//   file->Write(bytes, n);
//   file->Flush();                        // buffered bytes reach the file
//   file->Close();
//
// Failures are std::filesystem::filesystem_error naming the path. One thread
// at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace Zuvanti::Tessel::Logger {

class ZuLogFileStream {
 public:
  // Null when something already stands at the path.
  static std::unique_ptr<ZuLogFileStream> CreateNew(const std::filesystem::path& path);
  ~ZuLogFileStream();
  ZuLogFileStream(const ZuLogFileStream&) = delete;
  ZuLogFileStream& operator=(const ZuLogFileStream&) = delete;

  void Write(const std::uint8_t* data, std::size_t count);
  void Flush();
  // Flushes and closes; later writes are errors. Again does nothing.
  void Close();

  const std::filesystem::path& path() const { return path_; }
  // Bytes written so far: the file's length once flushed, and the offset of
  // the next byte.
  std::int64_t length() const { return length_; }
  bool isOpen() const { return file_ != nullptr; }

 private:
  ZuLogFileStream(std::filesystem::path path, std::FILE* file);
  [[noreturn]] void Fail(const char* what) const;

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  std::int64_t length_ = 0;
};

}  // namespace Zuvanti::Tessel::Logger
