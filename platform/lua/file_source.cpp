#include "lua/file_source.h"

#include <algorithm>
#include <system_error>

#include "engine/read_whole_file.h"

namespace lua {

namespace {
std::mutex g_currentMutex;
std::shared_ptr<FileSource> g_current;  // guarded by g_currentMutex
}  // namespace

std::shared_ptr<FileSource> FileSource::Current() {
  std::lock_guard lock(g_currentMutex);
  if (!g_current) g_current = std::make_shared<FileSource>();
  return g_current;
}

void FileSource::SetCurrent(std::shared_ptr<FileSource> source) {
  std::lock_guard lock(g_currentMutex);
  g_current = std::move(source);
}

bool IsContainedRelativePath(std::string_view name) {
  if (name.empty()) return false;
  std::filesystem::path path{std::string(name)};
  if (path.has_root_path() || path.is_absolute()) return false;
  int depth = 0;
  for (const auto& part : path.lexically_normal()) {
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (part != "." && !part.empty()) {
      ++depth;
    }
  }
  return depth > 0;
}

std::string ModuleFileName(std::string_view module) {
  std::string name(module);
  std::replace(name.begin(), name.end(), '.', '/');
  return name + ".lua";
}

std::optional<std::filesystem::path> FileSource::FindFile(std::string_view name) {
  if (!IsContainedRelativePath(name)) return std::nullopt;
  std::vector<std::string> candidates{std::string(name)};
  if (!std::filesystem::path(std::string(name)).has_extension())
    candidates.push_back(std::string(name) + ".lua");
  for (const auto& folder : searchPaths()) {
    for (const auto& candidate : candidates) {
      std::error_code ec;
      auto full = folder / candidate;
      if (std::filesystem::is_regular_file(full, ec)) return full;
    }
  }
  return std::nullopt;
}

std::optional<std::string> FileSource::ReadFile(std::string_view name) {
  auto path = FindFile(name);
  if (!path) return std::nullopt;
  return engine::ReadWholeFile(*path);
}

void FileSource::AddSearchPath(const std::filesystem::path& folder) {
  std::lock_guard lock(searchPathsMutex_);
  if (std::find(searchPaths_.begin(), searchPaths_.end(), folder) == searchPaths_.end()) {
    searchPaths_.push_back(folder);
  }
}

void FileSource::RemoveSearchPath(const std::filesystem::path& folder) {
  std::lock_guard lock(searchPathsMutex_);
  searchPaths_.erase(std::remove(searchPaths_.begin(), searchPaths_.end(), folder), searchPaths_.end());
}

void FileSource::ClearSearchPaths() {
  std::lock_guard lock(searchPathsMutex_);
  searchPaths_.clear();
}

std::vector<std::filesystem::path> FileSource::searchPaths() const {
  std::lock_guard lock(searchPathsMutex_);
  return searchPaths_;
}

void FileSource::AddSearchBundle(const std::string& name, std::shared_ptr<engine::AssetBundle> bundle) {
  zipMap[name] = std::move(bundle);
}

void FileSource::ClearSearchBundle() {
  zipMap.clear();
}

}  // namespace lua
