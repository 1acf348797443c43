// LuaBehaviour: the behaviour the scripts put on their view objects. It calls
// a Lua function when its object becomes active or inactive, routes the UI
// control events of any scene object to Lua functions (one hook per event
// name and object), and sets and reads texts, input fields, images, colours
// and alpha of any scene object.
//
//   auto* view = panel->AddComponent<LuaBehaviour>();
//   view->RegOnActiveChanged(onActive);                          // onActive(true / false)
//   view->AddEngineEventListener("Button.onClick", okButton, onOk);   // onOk(nil)
//   view->SetAlpha(icon, 0.5f);
//
// Setters look at the given object only (not its children) and do nothing for
// a missing object or one without the component they need. Destroying the
// behaviour releases its active-changed function and unhooks every control.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/zu_logger.h"
#include "engine/color.h"
#include "engine/component.h"
#include "lua/lua_ref.h"
#include "script/engine_event_listener.h"

namespace ui {
class Sprite;
class Texture2D;
}  // namespace ui

namespace ZuFramework {

class LuaBehaviour : public engine::Component {
 public:
  // Replaces the function called with the active flag (the earlier one is not released).
  void RegOnActiveChanged(lua::LuaFunctionPtr func) { _onActiveChanged = std::move(func); }
  // Hooks the object's control event to the function; a second call for the
  // same name and object only replaces the hook's function. Ignored for an
  // empty name, a missing object, or a function that is none or released.
  void AddEngineEventListener(const std::string& eventName, engine::GameObject* object,
                              lua::LuaFunctionPtr func);
  void RemoveEngineEventListener(const std::string& eventName, engine::GameObject* object);

  void SetText(engine::GameObject* object, const std::string& text);
  void SetInputText(engine::GameObject* object, const std::string& text);
  void SetSprite(engine::GameObject* object, std::shared_ptr<ui::Sprite> sprite, bool setNativeSize);
  // A sprite of the whole texture (pivot at the centre, 100 pixels per unit),
  // or none for a missing texture.
  void SetSprite(engine::GameObject* object, const std::shared_ptr<ui::Texture2D>& texture,
                 bool setNativeSize);
  void SetAlpha(engine::GameObject* object, float alpha);
  // 1 for a missing object; 1 with a warning for an object without a graphic.
  float GetAlpha(engine::GameObject* object) const;
  void SetColor(engine::GameObject* object, engine::Color color);
  static std::vector<std::string> CreateStringList(std::vector<std::string> items) { return items; }

  // The hooks by event name, then by the hooked object's instance id.
  const std::map<std::string, std::map<std::uint64_t, std::shared_ptr<EngineEventListener>>>&
  engineEventListeners() const {
    return EngineEventListeners;
  }

  // Free text for the scripts (set on the template or by the scripts); never read here.
  std::string stringData;

  void OnEnable() override { CallActiveChanged(true); }
  void OnDisable() override { CallActiveChanged(false); }
  void OnDestroy() override;
  // A copy keeps stringData; functions and hooks belong to the original.
  std::unique_ptr<engine::Component> Clone() const override;

  static IZuLogger& s_logger();

 private:
  void CallActiveChanged(bool active);

  lua::LuaFunctionPtr _onActiveChanged;
  std::map<std::string, std::map<std::uint64_t, std::shared_ptr<EngineEventListener>>> EngineEventListeners;
};

}  // namespace ZuFramework
