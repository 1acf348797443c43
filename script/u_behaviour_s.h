// UBehaviourS: an engine behaviour bound to a Lua class by script path. It
// asks the scripts' "createInstance" for one instance of the class, hands it
// its scene object, transform and the named exports, and forwards wake,
// enable, start, disable and destroy to the instance's Lua functions.
//
//   auto* b = panel->AddComponent<UBehaviourS>();        // on an inactive object: it wakes later
//   b->LuaFilePath = "Game/UI/ShopPanel.lua";            // class "Game/UI/ShopPanel"
//   b->LuaExport.push_back({closeButton, nullptr, eExportType::GameObject, "closeButton"});
//
// Calls into Lua go straight through the binding: a Lua error ends the step
// it happened in and reaches the caller (the engine, for its callbacks). An
// instance asked for before the wake puts the component on the protector's
// list (UBehaviourSProtecter), whose sweep releases the instance of one
// destroyed without waking. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/zu_logger.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "lua/lua_ref.h"
#include "script/engine_event_listener.h"

namespace ui {
class SpriteAtlas;
}

namespace ZuFramework {

enum class eExportType : std::int32_t {
  Transform = 0,
  GameObject = 1,
  Text = 2,
  Image = 3,
  Animator = 4,
  UBehaviourLuaTable = 5,
  CanvasGroup = 6,
  SkeletalGraphic = 7,
  RectTransform = 8,
  SkeletalAnimation = 9,
  LuaListAdapter = 10,
  InputField = 11,
  SpriteAtlas = 100,
};

struct UBExportDesc {
  engine::Handle<engine::GameObject> Target;
  std::shared_ptr<ui::SpriteAtlas> spriteAtlas;
  eExportType TargetType = eExportType::Transform;
  std::string ExportName;  // trimmed when used
};

// The Lua side of one component: the instance and the functions looked up on
// it. Shared with the protector's list, so that the sweep can release the
// instance of a component that is gone.
struct UBehaviourLuaSide {
  lua::LuaTablePtr mLuaTable;
  lua::LuaFunctionPtr awakeFunc, onEnableFunc, startFunc, onDisableFunc, onDestroyFunc, baseEnableFunc,
      baseDisableFunc, baseDestroyFunc;
  lua::LuaFunctionPtr createLuaEngineBehaviourFunc;
  bool initLuaFunc = false;

  // "OnDestroy", "BaseDestroy", then every reference released.
  void DestroyStep();
  // Calls the function with the instance when both exist.
  void Call(const lua::LuaFunctionPtr& func) const;
};

class UBehaviourS : public engine::Component {
 public:
  static constexpr const char* kCreateInstanceFunction = "createInstance";
  static constexpr const char* kAddImportArgs = "AddImportArgs";

  UBehaviourS();
  // A copy (Instantiate) keeps the path and the exports; the Lua side is its own.
  UBehaviourS(const UBehaviourS& other);
  ~UBehaviourS() override;

  // Script path relative to the script root, with its extension.
  std::string LuaFilePath;
  std::vector<UBExportDesc> LuaExport;

  bool HasAwake() const { return everAwake; }
  bool registeredWithProtecter() const { return everRegisterLeaker; }
  // The instance, created on demand (null when the scripts give none).
  lua::LuaTablePtr GetLuaTable();
  lua::LuaTablePtr GetLuaTableWithOutCreate() const { return lua_->mLuaTable; }
  // Destroy step, new path (".lua" appended), wake and enable as the
  // component's state asks; start is not repeated.
  void SetParam(const std::string& path);
  void AddEngineEventListener(const std::string& eventType, engine::GameObject* object,
                              lua::LuaFunctionPtr func);
  void RemoveEngineEventListener(const std::string& eventType, engine::GameObject* object);
  // Calls the function with the instance as its only argument when both exist.
  void CallLuaFunction(const lua::LuaFunctionPtr& func) const;

  // The engine's callbacks; the scripts call Awake and OnDestroy too.
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

  const std::shared_ptr<UBehaviourLuaSide>& luaSide() const { return lua_; }
  const std::map<std::string, std::map<std::uint64_t, std::shared_ptr<EngineEventListener>>>&
  engineEventListeners() const {
    return EngineEventListeners;
  }

  static IZuLogger& s_logger();

 protected:
  // Exports to the instance through "AddImportArgs" (instance, name, value).
  virtual void addExportArgs(const lua::LuaTablePtr& instance, const lua::LuaFunctionPtr& addImportArgs);

 private:
  // One "createInstance" call; the instance or null.
  lua::LuaTablePtr CreateLuaInstance(const std::string& className, bool* gotAnyValue);
  void ExportToInstance();
  void PushExport(const UBExportDesc& desc, const lua::LuaTablePtr& instance,
                  const lua::LuaFunctionPtr& addImportArgs);
  void LookUpLifecycleFunctions();

  std::map<std::string, std::map<std::uint64_t, std::shared_ptr<EngineEventListener>>> EngineEventListeners;
  bool everAwake = false;
  bool everRegisterLeaker = false;
  std::shared_ptr<UBehaviourLuaSide> lua_ = std::make_shared<UBehaviourLuaSide>();
};

// The class name of a script path: up to its first "."; the whole path without one.
std::string LuaClassNameOf(const std::string& luaFilePath);

}  // namespace ZuFramework
