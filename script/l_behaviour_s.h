// LBehaviourS: a UBehaviourS with typed arguments (numbers, strings, flags,
// choices, object references) filled in on the template and handed to the
// Lua instance with the exports. ParseLuaFile, an authoring step, reads the
// argument list from the script's header comment:
//
//   --[[ Shop panel: lists the offers
//   Title title string Shop
//   Columns columns float 3
//   Mode mode enum grid list
//   ]]--
//
//   auto* b = panel->AddComponent<LBehaviourS>();
//   b->LuaFilePath = "Game/UI/ShopPanel.lua";
//   b->ParseLuaFile();          // funcDesc and argExportList from the header, set values kept
//
// Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "script/object_ref.h"
#include "script/u_behaviour_s.h"

namespace ZuFramework {

enum class ArgTypeDef : std::int32_t {
  Boolean = 0,
  Float = 1,
  String = 2,
  GameObject = 3,
  Object = 4,
  Enum = 5,
  Int = 6,
  GameObjectList = 7,
  SceneCommand = 8,
};

struct ActionArg {
  std::string argName;
  std::string argDesc;
  ArgTypeDef argType = ArgTypeDef::Boolean;
  bool argValueBool = false;
  float argValueFloat = 0;
  std::optional<std::string> argValueString;  // none: unset, not passed
  engine::Handle<engine::GameObject> argValueGameObject;
  ObjectRef argValueObject;
  std::string argValueEnumStr;
  std::int32_t argValueInt = 0;
  std::vector<engine::Handle<engine::GameObject>> argValueGameObjectList;
  // A story-scene command component (held by its base type: it lives in a
  // library above this one and is passed on unchanged).
  engine::Handle<engine::Component> argValueSceneCommand;
  std::vector<std::string> paramList;  // an Enum argument's options
};

// The header parse on its own: funcDesc (when the first line is long enough)
// and the arguments in header order. Errors go to the engine's error log.
struct LuaFileHeader {
  bool found = false;  // the text starts with "--[[" and has an end marker
  std::optional<std::string> funcDesc;
  std::vector<ActionArg> args;
};
LuaFileHeader ParseLuaHeader(const std::string& text, const std::string& funcDescForMessages);
// Merges parsed arguments into a list: names gone are dropped, kept ones keep
// type and value (an Enum takes the parsed options), new ones are appended.
void MergeArgs(std::vector<ActionArg>& list, const std::vector<ActionArg>& parsed);

class LBehaviourS : public UBehaviourS {
 public:
  std::string funcDesc = "文件作用描述";
  std::vector<ActionArg> argExportList;

  // The project's data folder; getActionFullPath is it + "/Scripts/Lua/" + LuaFilePath.
  static void SetProjectDataFolder(std::filesystem::path folder);
  std::filesystem::path getActionFullPath() const;
  void ParseLuaFile();
  void DeleteCache() { argExportList.clear(); }

  LBehaviourS() = default;
  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void addExportArgs(const lua::LuaTablePtr& instance, const lua::LuaFunctionPtr& addImportArgs) override;
};

// The build's platform flags for the scripts.
struct LuaDefine {
  static bool ENGINE_ANDROID() { return true; }
  static bool ENGINE_IOS() { return false; }
  static bool ENGINE_EDITOR() { return false; }
  static bool PLATFORM_GOOGLE() { return false; }
  static bool PLATFORM_APPSTORE() { return false; }
  static bool PLATFORM_WECHAT() { return false; }
};

}  // namespace ZuFramework
