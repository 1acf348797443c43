/*
 * Lets scripts change the UI parts of objects and hook engine events. EngineEventListeners holds
 * one hook per event name and object instance id: AddEngineEventListener makes it or gives it a
 * new function, RemoveEngineEventListener takes it down, and OnDestroy ends those that remain. The
 * setters look the component up through On and do nothing when the object is null, destroyed or
 * without it.
 */
#include "script/lua_behaviour.h"

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/texture2d.h"
#include "lua/stack.h"

namespace ZuFramework {

namespace {

bool Live(const engine::GameObject* object) {
  return object != nullptr && !object->IsDestroyed();
}

template <class T>
T* On(const engine::GameObject* object) {
  return Live(object) ? object->GetComponent<T>() : nullptr;
}

}  // namespace

IZuLogger& LuaBehaviour::s_logger() {
  static std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("LuaBehaviour");
  return *logger;
}

void LuaBehaviour::CallActiveChanged(bool active) {
  if (!_onActiveChanged) return;
  // A released function is called too: the binding's error for it is logged here.
  try {
    _onActiveChanged->Call(active);
  } catch (const std::exception& e) {
    s_logger().Error(e);
  }
}

void LuaBehaviour::AddEngineEventListener(const std::string& eventName, engine::GameObject* object,
                                          lua::LuaFunctionPtr func) {
  // A missing or released function changes nothing, so a hook already there keeps its old one.
  if (eventName.empty() || !Live(object) || !func || func->IsReleased()) return;
  auto& hooks = EngineEventListeners[eventName];
  auto it = hooks.find(object->GetInstanceID());
  if (it != hooks.end()) {
    // Adding again for the same event and object replaces the function instead of calling both.
    it->second->SetListener(std::move(func));
    return;
  }
  hooks.emplace(object->GetInstanceID(),
                std::make_shared<EngineEventListener>(eventName, object, std::move(func), nullptr));
}

void LuaBehaviour::RemoveEngineEventListener(const std::string& eventName, engine::GameObject* object) {
  // A destroyed object returns here too; its hook then stays in the map until OnDestroy.
  if (eventName.empty() || !Live(object)) return;
  auto named = EngineEventListeners.find(eventName);
  if (named == EngineEventListeners.end()) return;
  auto it = named->second.find(object->GetInstanceID());
  if (it == named->second.end()) return;
  // Keeps the hook alive past the erase, so that Destroy runs with the map already up to date.
  std::shared_ptr<EngineEventListener> hook = it->second;
  named->second.erase(it);
  hook->Destroy();
}

void LuaBehaviour::OnDestroy() {
  if (_onActiveChanged && _onActiveChanged->IsAlive()) _onActiveChanged->Release();
  _onActiveChanged = nullptr;
  for (auto& [name, hooks] : EngineEventListeners) {
    for (auto& [id, hook] : hooks) hook->Destroy();
    hooks.clear();
  }
  EngineEventListeners.clear();
}

std::unique_ptr<engine::Component> LuaBehaviour::Clone() const {
  auto copy = std::make_unique<LuaBehaviour>();
  // Only the string data and the enabled flag go to the copy; the callback and the hooks stay with
  // this one.
  copy->stringData = stringData;
  copy->SetEnabled(enabled());
  return copy;
}

void LuaBehaviour::SetText(engine::GameObject* object, const std::string& text) {
  if (auto* t = On<ui::Text>(object)) t->SetText(text);
}

void LuaBehaviour::SetInputText(engine::GameObject* object, const std::string& text) {
  if (auto* field = On<ui::InputField>(object)) field->SetText(text);
}

void LuaBehaviour::SetSprite(engine::GameObject* object, std::shared_ptr<ui::Sprite> sprite,
                             bool setNativeSize) {
  auto* image = On<ui::Image>(object);
  if (image == nullptr) return;
  image->SetSprite(std::move(sprite));
  // The native size comes from the sprite, so the sprite must be set first.
  if (setNativeSize) image->SetNativeSize();
}

void LuaBehaviour::SetSprite(engine::GameObject* object, const std::shared_ptr<ui::Texture2D>& texture,
                             bool setNativeSize) {
  std::shared_ptr<ui::Sprite> sprite;
  if (texture) {
    // The rectangle covers the whole texture, {0, 0, 64, 32} for one of 64 by 32, with the pivot
    // in the middle. Without a texture the sprite stays null and is set as such.
    sprite = ui::Sprite::Create(
        texture, {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
        {0.5f, 0.5f});
  }
  SetSprite(object, std::move(sprite), setNativeSize);
}

void LuaBehaviour::SetAlpha(engine::GameObject* object, float alpha) {
  auto* graphic = On<ui::Graphic>(object);
  if (graphic == nullptr) return;
  engine::Color c = graphic->color();
  c.a = alpha;
  graphic->SetColor(c);
}

float LuaBehaviour::GetAlpha(engine::GameObject* object) const {
  // 1 is fully opaque; a missing object gives it silently, a missing graphic with a warning.
  if (!Live(object)) return 1;
  if (auto* graphic = object->GetComponent<ui::Graphic>()) return graphic->color().a;
  s_logger().Warn(ZuLogValues{"There is no graphic on ", object->name()});
  return 1;
}

void LuaBehaviour::SetColor(engine::GameObject* object, engine::Color color) {
  if (auto* graphic = On<ui::Graphic>(object)) graphic->SetColor(color);
}

}  // namespace ZuFramework
