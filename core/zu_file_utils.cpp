#include "core/zu_file_utils.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

#include "core/zu_argument_error.h"
#include "engine/application.h"
#include "engine/console.h"
#include "engine/web_url.h"

namespace ZuFramework {
namespace fs = std::filesystem;

namespace {

bool IsFile(const fs::path& p) {
  std::error_code ec;
  auto st = fs::status(p, ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

bool IsDirectory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// The absolute, normal form of a path with links resolved as far as it
// exists, without a trailing separator, for comparing two paths.
fs::path Resolved(const fs::path& p) {
  std::error_code ec;
  fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
  if (ec) r = fs::absolute(p, ec).lexically_normal();
  if (!r.has_filename() && r.has_relative_path()) r = r.parent_path();
  return r;
}

// True when both paths name the same file or folder.
bool SamePath(const fs::path& a, const fs::path& b) {
  return Resolved(a) == Resolved(b);
}

// Moving or copying a folder into itself would delete or endlessly copy the
// source; refused before anything is changed.
void RefuseDestinationInsideSource(const fs::path& source, const fs::path& destination, const char* what) {
  const fs::path from = Resolved(source);
  const fs::path to = Resolved(destination);
  auto [fromEnd, toEnd] = std::mismatch(from.begin(), from.end(), to.begin(), to.end());
  if (fromEnd == from.end() && toEnd != to.end()) {
    throw fs::filesystem_error(std::string(what) + ": the destination lies inside the source", source,
                               destination, std::make_error_code(std::errc::invalid_argument));
  }
}

// Renames, or copies and deletes when source and destination lie on
// different file systems.
void MovePath(const fs::path& from, const fs::path& to, bool directory) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return;
  if (ec != std::errc::cross_device_link) throw fs::filesystem_error("move failed", from, to, ec);
  if (directory) {
    fs::copy(from, to, fs::copy_options::recursive);
    fs::remove_all(from);
  } else {
    fs::copy_file(from, to);
    fs::remove(from);
  }
}

// ---- Text encodings

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Code points of UTF-8 text; a byte that starts no valid sequence is U+FFFD.
std::vector<char32_t> DecodeUtf8(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len != 0 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

std::string DecodeUtf16(std::string_view s, bool bigEndian) {
  std::string out;
  auto unit = [&](size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    char32_t u = unit(i);
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < s.size()) {
      char32_t lo = unit(i + 2);
      if (lo >= 0xDC00 && lo < 0xE000) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, (u >= 0xD800 && u < 0xE000) ? 0xFFFD : u);
  }
  return out;
}

std::string DecodeUtf32(std::string_view s, bool bigEndian) {
  std::string out;
  for (size_t i = 0; i + 3 < s.size(); i += 4) {
    char32_t cp = 0;
    for (size_t k = 0; k < 4; ++k) {
      const auto b = static_cast<unsigned char>(s[i + (bigEndian ? k : 3 - k)]);
      cp = cp << 8 | b;
    }
    AppendUtf8(out, cp > 0x10FFFF ? 0xFFFD : cp);
  }
  return out;
}

std::string Encode(std::string_view text, ZuFileUtils::TextEncoding encoding) {
  using E = ZuFileUtils::TextEncoding;
  switch (encoding) {
    case E::UTF8:
      return std::string(text);
    case E::UTF8WithBOM:
      return "\xEF\xBB\xBF" + std::string(text);
    case E::ASCII: {
      std::string out;
      for (char32_t cp : DecodeUtf8(text)) out += cp < 0x80 ? std::string(1, static_cast<char>(cp)) : "?";
      return out;
    }
    case E::UTF16LE:
    case E::UTF16BE: {
      const bool be = encoding == E::UTF16BE;
      std::string out;
      auto put = [&](char32_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out.push_back(be ? hi : lo);
        out.push_back(be ? lo : hi);
      };
      put(0xFEFF);
      for (char32_t cp : DecodeUtf8(text)) {
        if (cp >= 0x10000) {
          put(0xD800 + ((cp - 0x10000) >> 10));
          put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
          put(cp);
        }
      }
      return out;
    }
  }
  return std::string(text);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw fs::filesystem_error("cannot open file", path, std::error_code(errno, std::generic_category()));
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad())
    throw fs::filesystem_error("cannot read file", path, std::error_code(EIO, std::generic_category()));
  return data;
}

std::string TempNameFor(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937 rng(std::random_device{}());
  return target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
         "-" + std::to_string(rng() & 0xFFFFFF);
}

// Writes the bytes to a temporary file beside the target, flushes it to disk
// and renames it over the target; the temporary file is removed on failure.
void WriteAtomically(const std::string& pathText, std::span<const std::uint8_t> bytes) {
  const fs::path path(pathText);
  const fs::path folder = path.parent_path();
  if (folder.empty()) throw ZuArgumentError("no folder in the path \"" + pathText + "\"", "path");
  if (!IsDirectory(folder)) fs::create_directories(folder);
  if (IsDirectory(path)) {
    throw fs::filesystem_error("the target is a folder", path,
                               std::make_error_code(std::errc::is_a_directory));
  }
  const fs::path temp = folder / TempNameFor(path);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0)
    throw fs::filesystem_error("cannot create file", temp, std::error_code(errno, std::generic_category()));
  auto fail = [&](const char* what) {
    const int err = errno;
    ::close(fd);
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw fs::filesystem_error(what, path, std::error_code(err, std::generic_category()));
  };
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write file");
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) fail("cannot flush file");
  if (::close(fd) != 0) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw fs::filesystem_error("cannot close file", path, std::error_code(errno, std::generic_category()));
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw fs::filesystem_error("cannot replace file", path, ec);
  }
}

bool GuardedWrite(const std::string& path, std::span<const std::uint8_t> bytes) {
  try {
    WriteAtomically(path, bytes);
    return true;
  } catch (const std::exception& e) {
    engine::Console::Exception(e);
    return false;
  }
}

std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool IsFileUrlPlatform(engine::RuntimePlatform p, bool androidToo) {
  using engine::RuntimePlatform;
  return p == RuntimePlatform::OSXEditor || p == RuntimePlatform::WindowsEditor ||
         p == RuntimePlatform::IPhonePlayer || (androidToo && p == RuntimePlatform::Android);
}

// A folder as a well-formed file:// URL, or as its bare absolute path (which
// web requests read as a file too).
std::string FolderUrl(const fs::path& folder, bool asFileUrl) {
  if (asFileUrl) return engine::FileUrl(folder);
  std::error_code ec;
  fs::path absolute = folder.empty() ? folder : fs::absolute(folder, ec);
  return (ec ? folder : absolute).string();
}

}  // namespace

void ZuFileUtils::DeleteFileIfExists(const std::string& path) {
  if (IsFile(path)) fs::remove(path);
}

void ZuFileUtils::DeleteDirectoryIfExists(const std::string& path) {
  if (IsDirectory(path)) fs::remove_all(path);
}

void ZuFileUtils::CreateDirectoryIfNotExists(const std::string& path) {
  if (!IsDirectory(path)) fs::create_directories(path);
}

void ZuFileUtils::CreateParentDirectoriesIfNotExists(const std::string& filePath) {
  const fs::path folder = fs::path(filePath).parent_path();
  if (folder.empty()) throw ZuArgumentError("no folder in the path \"" + filePath + "\"", "path");
  if (!IsDirectory(folder)) fs::create_directories(folder);
}

void ZuFileUtils::CreateNewDirectory(const std::string& path) {
  DeleteDirectoryIfExists(path);
  fs::create_directories(path);
}

void ZuFileUtils::ClearDirectory(const std::string& path) {
  if (!IsDirectory(path)) return;
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(path)) {
    if (entry.is_directory() && !entry.is_symlink()) {
      folders.push_back(entry.path());
    } else {
      fs::remove(entry.path());
    }
  }
  for (const auto& folder : folders) fs::remove_all(folder);
}

// Moving or copying a file or folder onto itself leaves it as it is: deleting
// the destination first would delete the source.
void ZuFileUtils::MoveFile(const std::string& source, const std::string& destination) {
  if (!IsFile(source) || SamePath(source, destination)) return;
  DeleteFileIfExists(destination);
  MovePath(source, destination, false);
}

void ZuFileUtils::CopyFile(const std::string& source, const std::string& destination) {
  if (!IsFile(source) || SamePath(source, destination)) return;
  DeleteFileIfExists(destination);
  fs::copy_file(source, destination);
}

void ZuFileUtils::MoveDirectory(const std::string& source, const std::string& destination) {
  if (!IsDirectory(source) || SamePath(source, destination)) return;
  RefuseDestinationInsideSource(source, destination, "MoveDirectory");
  if (IsDirectory(destination)) {
    fs::remove_all(destination);
  } else {
    const fs::path parent = fs::path(destination).parent_path();
    if (!parent.empty() && !IsDirectory(parent)) fs::create_directories(parent);
  }
  MovePath(source, destination, true);
}

void ZuFileUtils::CopyDirectory(const std::string& source, const std::string& destination, CopyMode mode,
                                bool overwrite, bool recursive) {
  if (!IsDirectory(source) || SamePath(source, destination)) return;
  RefuseDestinationInsideSource(source, destination, "CopyDirectory");
  if (mode == CopyMode::REPLACE) {
    CreateNewDirectory(destination);
  } else {
    CreateDirectoryIfNotExists(destination);
  }
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(source)) {
    if (entry.is_directory()) {
      folders.push_back(entry.path());
      continue;
    }
    const fs::path target = fs::path(destination) / entry.path().filename();
    fs::copy_file(entry.path(), target,
                  overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none);
  }
  if (!recursive) return;
  for (const auto& folder : folders) {
    CopyDirectory(folder.string(), (fs::path(destination) / folder.filename()).string(), mode, true, true);
  }
}

std::string ZuFileUtils::ReadAllTextIfExists(const std::string& path) {
  if (!IsFile(path)) return "";
  const std::string data = ReadFile(path);
  const std::string_view v(data);
  if (v.starts_with("\xEF\xBB\xBF")) return std::string(v.substr(3));
  if (v.starts_with(std::string_view("\xFF\xFE\x00\x00", 4))) return DecodeUtf32(v.substr(4), false);
  if (v.starts_with(std::string_view("\x00\x00\xFE\xFF", 4))) return DecodeUtf32(v.substr(4), true);
  if (v.starts_with("\xFF\xFE")) return DecodeUtf16(v.substr(2), false);
  if (v.starts_with("\xFE\xFF")) return DecodeUtf16(v.substr(2), true);
  return data;
}

std::optional<std::vector<std::uint8_t>> ZuFileUtils::ReadAllBytesIfExists(const std::string& path) {
  if (!IsFile(path)) return std::nullopt;
  const std::string data = ReadFile(path);
  return std::vector<std::uint8_t>(data.begin(), data.end());
}

bool ZuFileUtils::IsFileExtensionIn(std::string_view path, std::span<const std::string> endings) {
  const std::string lower = ToLowerAscii(path);
  for (const auto& ending : endings) {
    if (std::string_view(lower).ends_with(ToLowerAscii(ending))) return true;
  }
  return false;
}

bool ZuFileUtils::WriteAllText(const std::string& path, std::string_view text, TextEncoding encoding,
                               bool setNoBackupFlagOnIOS) {
  const std::string bytes = Encode(text, encoding);
  const bool ok = GuardedWrite(
      path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (ok && setNoBackupFlagOnIOS) SetNoBackupFlag(path);
  return ok;
}

bool ZuFileUtils::WriteAllText(const std::string& path, std::string_view text, bool setNoBackupFlagOnIOS) {
  return WriteAllText(path, text, TextEncoding::UTF8, setNoBackupFlagOnIOS);
}

bool ZuFileUtils::WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes,
                                bool setNoBackupFlagOnIOS) {
  const bool ok = GuardedWrite(path, bytes);
  if (ok && setNoBackupFlagOnIOS) SetNoBackupFlag(path);
  return ok;
}

void ZuFileUtils::SetNoBackupFlag(const std::string& /*path*/) {}

std::string ZuFileUtils::GetRelativePath(const std::string& relativeTo, const std::string& path,
                                         bool replaceSeparators) {
  if (relativeTo.empty()) throw ZuArgumentError("GetRelativePath: the base path is empty", "relativeTo");
  if (path.empty()) throw ZuArgumentError("GetRelativePath: the target path is empty", "path");

  fs::path base = fs::absolute(relativeTo).lexically_normal();
  std::error_code ec;
  if (!fs::exists(base, ec)) {
    throw ZuArgumentError("GetRelativePath: the base path does not exist: " + base.string(), "relativeTo");
  }
  std::string baseText = base.generic_string();
  while (baseText.size() > 1 && baseText.back() == '/') baseText.pop_back();
  if (IsDirectory(base) && baseText.back() != '/') baseText.push_back('/');
  const std::string target = fs::absolute(path).lexically_normal().generic_string();

  // Both are file URIs on this platform, so the schemes agree; the relative
  // form keeps what follows the last "/" up to which both agree, climbing one
  // level for every further "/" of the base.
  size_t lastSlash = std::string::npos;
  for (size_t i = 0; i < baseText.size() && i < target.size() && baseText[i] == target[i]; ++i) {
    if (baseText[i] == '/') lastSlash = i;
  }
  std::string relative;
  const size_t from = lastSlash == std::string::npos ? 0 : lastSlash + 1;
  for (size_t i = from; i < baseText.size(); ++i) {
    if (baseText[i] == '/') relative += "../";
  }
  relative += target.substr(from);
  // The alternative separator is "/" as well on the platforms this runs on,
  // so the separator flag leaves the text as it is.
  (void)replaceSeparators;
  return relative;
}

std::string ZuFileUtils::GetStreamingAssetsURL() {
  return FolderUrl(engine::Application::contentPath(),
                   IsFileUrlPlatform(engine::Application::platform(), false));
}

std::string ZuFileUtils::GetPersistentDataURL() {
  return FolderUrl(engine::Application::persistentDataPath(),
                   IsFileUrlPlatform(engine::Application::platform(), true));
}

}  // namespace ZuFramework
