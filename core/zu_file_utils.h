// Guarded file and folder operations (act only when something exists, or only
// when it is missing), whole-file reads and safe writes, relative paths, and
// the URL forms of the built-in content and persistent data folders.
//
//   ZuFileUtils::CreateDirectoryIfNotExists(dir);
//   if (!ZuFileUtils::WriteAllText(dir + "/a.json", text)) { /* logged already */ }
//   ZuFileUtils::CopyDirectory(src, dst, ZuFileUtils::CopyMode::MERGE, true, true);
//   std::string url = ZuFileUtils::GetPersistentDataURL() + "/Config/list.txt";
//
// Beyond the guard in its name an operation checks nothing: a missing
// destination folder, a locked file or missing rights are
// std::filesystem::filesystem_error to the caller. Writes are the exception:
// they log and return false. No state; any thread (two writers of one file
// are the callers' matter).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ZuFramework {

class ZuFileUtils {
 public:
  enum class CopyMode { MERGE = 0, REPLACE = 1 };

  // How WriteAllText encodes; the forms with a byte-order mark write it first.
  enum class TextEncoding { UTF8, UTF8WithBOM, UTF16LE, UTF16BE, ASCII };

  static void DeleteFileIfExists(const std::string& path);
  static void DeleteDirectoryIfExists(const std::string& path);
  static void CreateDirectoryIfNotExists(const std::string& path);
  // A path without a folder part is a ZuArgumentError ("path").
  static void CreateParentDirectoriesIfNotExists(const std::string& filePath);
  static void CreateNewDirectory(const std::string& path);
  // Empties the folder, which stays; nothing when it is missing.
  static void ClearDirectory(const std::string& path);
  static void MoveFile(const std::string& source, const std::string& destination);
  static void CopyFile(const std::string& source, const std::string& destination);
  static void MoveDirectory(const std::string& source, const std::string& destination);
  // With overwrite off, a file already at the top level of the destination is
  // an error that ends the copy; deeper levels always overwrite and recurse.
  static void CopyDirectory(const std::string& source, const std::string& destination, CopyMode mode,
                            bool overwrite, bool recursive);

  // Decoded by its byte-order mark (UTF-8, UTF-16, UTF-32), UTF-8 otherwise;
  // "" when the file does not exist.
  static std::string ReadAllTextIfExists(const std::string& path);
  static std::optional<std::vector<std::uint8_t>> ReadAllBytesIfExists(const std::string& path);
  // Case-insensitive suffix test.
  static bool IsFileExtensionIn(std::string_view path, std::span<const std::string> endings);

  // Create the folder when missing, write a temporary file beside the target
  // and rename it over the target, so the target is either the old file or
  // the whole new one. A failure is logged to the engine console as an error
  // and returns false.
  static bool WriteAllText(const std::string& path, std::string_view text, TextEncoding encoding,
                           bool setNoBackupFlagOnIOS = false);
  static bool WriteAllText(const std::string& path, std::string_view text, bool setNoBackupFlagOnIOS = false);
  static bool WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes,
                            bool setNoBackupFlagOnIOS = false);
  // The backup exclusion concerns iOS devices only; nothing to do here.
  static void SetNoBackupFlag(const std::string& path);

  // The target relative to the base (a folder is taken from inside it), with
  // "/" separators; an empty argument is a ZuArgumentError naming
  // "relativeTo" or "path", a base that does not exist one naming "relativeTo".
  static std::string GetRelativePath(const std::string& relativeTo, const std::string& path,
                                     bool replaceSeparators);

  // "file://" + the built-in content folder in the macOS and Windows editors
  // and on iPhone; the bare path elsewhere (Android included).
  static std::string GetStreamingAssetsURL();
  // "file://" + the persistent data folder in those editors, on iPhone and on
  // Android; the bare path elsewhere.
  static std::string GetPersistentDataURL();
};

}  // namespace ZuFramework
