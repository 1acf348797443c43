// The text lists of the asset package: the version list (one line per content
// manifest) and each manifest (one line per asset). Both have the same form,
// one entry a line: "name|hash|size" (hash: 32 hexadecimal digits of MD5, size:
// bytes, decimal).
//
//   assetpkg::FileList list = assetpkg::FileList::Parse(text);   // throws FileListError
//   const assetpkg::FileEntry* e = list.Find("ZuMain/zu_main.lua");
//   std::string back = list.ToText();
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace assetpkg {

struct FileEntry {
  std::string name;  // asset path (manifest) or manifest name (version list)
  std::string hash;  // lower-case hexadecimal MD5 of the file's bytes
  std::uint64_t size = 0;
  friend bool operator==(const FileEntry&, const FileEntry&) = default;
};

// A list that cannot be read, or that names a file outside its folder.
class FileListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A relative path of "/"-separated segments that stays inside its folder: not
// empty, no leading "/", no "." or ".." or empty segment, no "\", ":", "|" or
// control characters.
bool IsSafeRelativePath(std::string_view path);

class FileList {
 public:
  // Blank lines and "\r" line ends are allowed. A line that is not
  // "name|hash|size", a hash that is not 32 hexadecimal digits, a name that is
  // not a safe relative path or a repeated name is a FileListError naming the line.
  static FileList Parse(std::string_view text);

  // Adds or replaces (keeping the first position) an entry; the name must be safe.
  void Add(FileEntry entry);
  const FileEntry* Find(std::string_view name) const;
  const std::vector<FileEntry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  std::string ToText() const;

 private:
  std::vector<FileEntry> entries_;
  std::map<std::string, std::size_t, std::less<>> _index;
};

}  // namespace assetpkg
