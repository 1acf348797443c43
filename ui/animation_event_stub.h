// Forwards named animation events to Lua functions: a clip event calls
// DispatchEvent with its name, which calls the function stored under it.
//
//   stub:AddListener("hit", function() shake() end)   -- replaces an earlier "hit"
//   -- the clip's event { function = "DispatchEvent", argument = "hit" } calls it
//   stub:RemoveListener("hit")
//
// Calls go through LuaFunctionHelper (errors logged). Replaced, removed and
// remaining functions are released. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/component.h"
#include "lua/lua_ref.h"

namespace ZuFramework::UIKit {

class AnimationEventStub : public engine::Component {
 public:
  void AddListener(const std::string& eventName, lua::LuaFunctionPtr listener);
  void RemoveListener(const std::string& eventName);
  // Nothing for a name without a function.
  void DispatchEvent(const std::string& eventName);

  void OnDestroy() override;
  // A copy starts without functions (they belong to the original).
  std::unique_ptr<engine::Component> Clone() const override;

  std::map<std::string, lua::LuaFunctionPtr> _listenerDict;
};

}  // namespace ZuFramework::UIKit
