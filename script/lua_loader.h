// LuaLoader: the one source of script files of the process. Every require,
// every file the binding runs and every __zu_readLuaString read goes through
// ReadFile, which reads from the asset package (or, in the editor's
// simulation mode, from the search paths).
//
//   std::shared_ptr<LuaLoader> loader = LuaLoader::Create();   // installed as the file source
//   std::optional<std::string> bytes = loader->ReadFile("ZuMain/zu_main");   // "ZuMain/zu_main.lua"
//   loader->AddSearchBundle("lua_game", bundle);                // recorded as "game"
//
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lua/file_source.h"

namespace ZuFramework {

class LuaLoader : public lua::FileSource {
 public:
  // Makes a loader, installs it as the binding's process-wide file source and
  // sets beZip to the negation of the editor's bundle simulation switch.
  static std::shared_ptr<LuaLoader> Create();

  // Scripts come from the asset package (true on the device) or from the
  // search paths (the editor's simulation mode).
  bool beZip() const { return FileSource::beZip; }
  void SetBeZip(bool value) { FileSource::beZip = value; }

  std::optional<std::string> ReadFile(std::string_view name) override;

  // The asset name of a script: ".lua" appended unless the name ends with
  // ".lua" or ".pb"; ".bytes" appended to a name ending with ".pb".
  static std::string AssetPathOf(std::string_view name);
  // Reads the script's asset through the asset package after its path
  // mapping; none when the current version list does not hold it.
  std::optional<std::string> ReadFileByAssetPackage(std::string_view name);
  // Reads a script from the registered bundles (see the class notes in
  // docs/script.md); nothing in the client calls it.
  std::optional<std::string> ReadZipFile(std::string_view name);

  // Records the bundle under its name without the Lua bundle prefix of the
  // asset-bundle settings, replacing a bundle of that name. The bundles stay
  // owned by their loader; they are only recorded here.
  void AddSearchBundle(const std::string& name, std::shared_ptr<engine::AssetBundle> bundle) override;
  void ClearSearchBundle() override;

 protected:
  LuaLoader();
};

}  // namespace ZuFramework
