// The process-wide source of script files: every require, every file run by
// the binding and every script read goes through it.
//
//   auto source = std::make_shared<lua::FileSource>();
//   source->AddSearchPath("/content/Lua");
//   lua::FileSource::SetCurrent(source);
//   auto bytes = lua::FileSource::Current()->ReadFile("ZuMain/zu_main.lua");
//
// The default source reads files from its search paths. A host replaces it by
// a subclass (for example one that reads from an asset package) overriding
// ReadFile and FindFile. Names are relative: an absolute name, or one that
// climbs out of a search path with "..", is never found.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class AssetBundle;
}

namespace lua {

class FileSource {
 public:
  FileSource() = default;
  virtual ~FileSource() = default;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  // The installed source; a default source when none was installed. Any thread.
  static std::shared_ptr<FileSource> Current();
  // Installs the source for the process; null restores a fresh default one.
  static void SetCurrent(std::shared_ptr<FileSource> source);

  // The whole file, bytes as they are, or none when it cannot be found or read.
  // Main thread (it may be called from inside Lua).
  virtual std::optional<std::string> ReadFile(std::string_view name);
  // The full path of a file on the search paths: the name as given, then with
  // ".lua" appended when it has no extension. None when no path has it.
  virtual std::optional<std::filesystem::path> FindFile(std::string_view name);

  // Search paths are tried in the order they were added; a path already listed
  // is not added twice.
  void AddSearchPath(const std::filesystem::path& folder);
  void RemoveSearchPath(const std::filesystem::path& folder);
  void ClearSearchPaths();
  std::vector<std::filesystem::path> searchPaths() const;

  // Script bundles registered by name (a later one replaces an earlier one of
  // the same name); the default source records them and reads nothing from
  // them. Main thread.
  virtual void AddSearchBundle(const std::string& name, std::shared_ptr<engine::AssetBundle> bundle);
  virtual void ClearSearchBundle();
  const std::map<std::string, std::shared_ptr<engine::AssetBundle>>& searchBundles() const { return zipMap; }

 protected:
  // True when scripts come from packed content rather than the search paths;
  // subclasses decide what it means for their reads.
  bool beZip = false;
  std::map<std::string, std::shared_ptr<engine::AssetBundle>> zipMap;

 private:
  mutable std::mutex searchPathsMutex_;
  std::vector<std::filesystem::path> searchPaths_;  // guarded by searchPathsMutex_
};

// Converts a module name as require receives it ("Game.Core.GlobalFuncs") to
// the file name the source is asked for ("Game/Core/GlobalFuncs.lua").
std::string ModuleFileName(std::string_view module);

// True for a relative name that stays inside the folder it is joined to.
bool IsContainedRelativePath(std::string_view name);

}  // namespace lua
