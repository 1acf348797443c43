#include "assetpkg/file_list.h"

#include <cctype>
#include <charconv>

namespace assetpkg {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool IsHexHash(std::string_view s) {
  if (s.size() != 32) return false;
  for (char c : s) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

bool IsSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  for (char c : path) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':' || c == '|' || c == 0x7f) return false;
  }
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

FileList FileList::Parse(std::string_view text) {
  FileList list;
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = Trim(text.substr(start, end - start));
    start = end + 1;
    ++lineNumber;
    if (line.empty()) continue;
    auto fail = [&](const std::string& why) {
      throw FileListError("line " + std::to_string(lineNumber) + " (" + std::string(line) + "): " + why);
    };
    std::size_t bar1 = line.find('|');
    std::size_t bar2 = bar1 == std::string_view::npos ? bar1 : line.find('|', bar1 + 1);
    if (bar2 == std::string_view::npos || line.find('|', bar2 + 1) != std::string_view::npos) {
      fail("expected name|hash|size");
    }
    FileEntry entry;
    entry.name = std::string(line.substr(0, bar1));
    std::string_view hash = line.substr(bar1 + 1, bar2 - bar1 - 1);
    std::string_view size = line.substr(bar2 + 1);
    if (!IsSafeRelativePath(entry.name)) fail("the name leaves its folder or is not a plain relative path");
    if (!IsHexHash(hash)) fail("the hash is not 32 hexadecimal digits");
    auto [ptr, ec] = std::from_chars(size.data(), size.data() + size.size(), entry.size);
    if (ec != std::errc() || ptr != size.data() + size.size() || size.empty())
      fail("the size is not a number");
    entry.hash = Lower(hash);
    if (list.Find(entry.name) != nullptr) fail("the name is listed twice");
    list.Add(std::move(entry));
  }
  return list;
}

void FileList::Add(FileEntry entry) {
  if (!IsSafeRelativePath(entry.name)) throw FileListError("unsafe name: " + entry.name);
  auto it = _index.find(entry.name);
  if (it != _index.end()) {
    entries_[it->second] = std::move(entry);
    return;
  }
  _index.emplace(entry.name, entries_.size());
  entries_.push_back(std::move(entry));
}

const FileEntry* FileList::Find(std::string_view name) const {
  auto it = _index.find(name);
  return it == _index.end() ? nullptr : &entries_[it->second];
}

std::string FileList::ToText() const {
  std::string out;
  for (const auto& e : entries_) {
    out += e.name + "|" + e.hash + "|" + std::to_string(e.size) + "\n";
  }
  return out;
}

}  // namespace assetpkg
