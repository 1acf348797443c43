// The script host with the scripts' global helper module
// ("Game/Core/GlobalFuncs": "createInstance", "getCurMapID") and a UI scene,
// for the tests of the Lua-bound behaviours, views and the list adapter.
// The module's "createInstance" makes an instance of a class a script put in
// the global Classes under its class name; Log collects what instances do.
#pragma once

#include <memory>
#include <string>

#include "engine/console.h"
#include "fixtures/logger_state_test.h"
#include "fixtures/lua_chunk.h"
#include "fixtures/script_host_fixture.h"
#include "fixtures/ui_scene.h"
#include "lua/lua_exception.h"
#include "lua/lua_state.h"
#include "lua/stack.h"
#include "script/game_manager.h"
#include "script/global_call_lua.h"
#include "script/u_behaviour_s_protecter.h"
#include "script/zu_view_form_options.h"

namespace ZuFramework::testing {

inline const char* kGlobalFuncs = R"lua(
Classes = Classes or {}
Log = Log or {}
Created = Created or 0
GlobalFuncsLoads = (GlobalFuncsLoads or 0) + 1
function createInstance(name)
  local cls = Classes[name]
  if cls == nil then return nil end
  Created = Created + 1
  return setmetatable({}, {__index = cls})
end
function getCurMapID() return unpack(MapIdResult or {}) end
)lua";

// A class whose lifecycle functions append "<tag>:<name>" to Log and whose
// AddImportArgs keeps every export in self.args.
inline const char* kPanelClass = R"lua(
local Panel = {}
for _, f in ipairs({"Awake", "OnEnable", "Start", "OnDisable", "OnDestroy", "BaseEnable", "BaseDisable", "BaseDestroy"}) do
  Panel[f] = function(self) Log[#Log + 1] = (self.tag or "panel") .. ":" .. f end
end
function Panel.AddImportArgs(self, name, value)
  self.args = self.args or {}
  self.args[name] = value
end
Classes["Game/Test/Panel"] = Panel
return Panel
)lua";

class BehaviourTest : public ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    capture = std::make_shared<CaptureOutput>();
    ZuLogger::AddLoggerOutput(capture);
    ScriptFiles files = {{"ZuMain/zu_main.lua", "function main() MainRuns = (MainRuns or 0) + 1 end"},
                         {"Game/Core/GlobalFuncs.lua", kGlobalFuncs},
                         {"Game/Test/Panel.lua", kPanelClass}};
    for (const auto& [path, text] : ExtraScripts()) files[path] = text;
    Package(files);
    if (StartHost()) {
      host = AddHost();
      host->InitStart();
      UBehaviourSProtecter::SetHostObject(launch);
      EXPECT_EQ(Run("Log = {}"), "");
    }
    scene = std::make_unique<ui::testing::UiScene>(engine, 1000, 2000);
  }
  void TearDown() override {
    for (engine::GameObject* root : engine.RootObjects()) engine::DestroyImmediate(root);
    Zuvanti::Pgame::GlobalCallLua::Delete();
    UBehaviourSProtecter::ResetForTests();
    Zuvanti::Pgame::GameManager::ResetForTests();
    ZuViewFormOptions::ResetForTests();
    scene.reset();
    ZuLogger::ResetForTests();
    ScriptHostTest::TearDown();
  }
  virtual ScriptFiles ExtraScripts() const { return {}; }
  virtual bool StartHost() const { return true; }

  lua::LuaState& Lua() { return *LuaManager::Instance()->LuaState(); }
  std::string Run(const std::string& chunk) { return fixtures::RunChunk(Lua(), chunk); }
  template <class T>
  T Global(const char* name) {
    return fixtures::LuaGlobal<T>(Lua(), name);
  }
  // Log joined by blanks (and emptied).
  std::string TakeLog() {
    EXPECT_EQ(Run("LogText = table.concat(Log, ' ') Log = {}"), "");
    return Global<std::string>("LogText");
  }
  std::vector<std::string> LoggedAt(ZuLogLevel level, const std::string& tag) const {
    std::vector<std::string> out;
    for (const auto& l : capture->lines()) {
      if (l.level == level && l.text.find("[Zu][" + tag + "]") != std::string::npos) out.push_back(l.text);
    }
    return out;
  }

  std::shared_ptr<CaptureOutput> capture;
  LuaManager* host = nullptr;
  std::unique_ptr<ui::testing::UiScene> scene;
};

}  // namespace ZuFramework::testing
