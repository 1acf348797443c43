/*
 * Exposes the script host to Lua and lists its types for the start-up scan, as two independent
 * entry points. The Lua side builds one class table per C++ type through ClassBuilder, split into
 * pointer, control and input helpers plus the managers, and hands the remaining classes to two
 * other registration functions. Small lambdas stand between script and C++ wherever argument
 * types, null values or ownership differ. The scan side puts its types into the core's module, and
 * marks the classes it declares here as having no factory.
 */
#include "script/register.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/register.h"
#include "engine/asset_bundle.h"
#include "engine/component_type.h"
#include "engine/ui/event_data.h"
#include "engine/ui/sprite.h"
#include "engine/ui/texture2d.h"
#include "lua/class_builder.h"
#include "lua/lua_state.h"
#include "lua/stack.h"
#include "script/android_back_dispatcher.h"
#include "script/asset_bundle_setting.h"
#include "script/behaviours_lua_api.h"
#include "script/engine_event_listener.h"
#include "script/event_trigger_listener.h"
#include "script/event_trigger_manager.h"
#include "script/lua_behaviour.h"
#include "script/lua_delagate_creator.h"
#include "script/lua_func_manager.h"
#include "script/lua_manager.h"
#include "script/touch_bridge.h"
#include "script/utility_lua_api.h"

namespace ZuFramework::Script {

namespace {

using ChainPtr = std::shared_ptr<PointerEventChain>;
using ChainSlot = PointerEventChain EventTriggerListener::*;

// A slot reads as its chain (nil when empty) and takes a Lua function (one
// callback, called with the event data) or nil (none).
template <ChainSlot slot>
ChainPtr ReadSlot(const EventTriggerListener& l) {
  // The script gets a copy of the chain, so a callback assigned to the slot later does not show up
  // in a chain read earlier.
  return (l.*slot).empty() ? nullptr : std::make_shared<PointerEventChain>(l.*slot);
}
template <ChainSlot slot>
void WriteSlot(EventTriggerListener& l, lua::LuaFunctionPtr func) {
  // Either way the whole chain is replaced, not extended: with three callbacks in the slot,
  // assigning a function leaves one and assigning nil leaves none.
  if (!func) {
    l.*slot = PointerEventChain();
    return;
  }
  // The callback captures the function handle by value, which keeps the Lua function referenced
  // for as long as a chain holds this callback.
  l.*slot = PointerEventChain(std::make_shared<const PointerCallback>([func](ui::PointerEventData& data) {
    // Lua receives the event data as a shared pointer, so a script may keep it after the call.
    // Data already owned by a shared_ptr is passed as it is. For other data the lock gives null
    // and a copy is sent instead, so what the script changes there does not reach the original
    // event.
    auto shared = data.weak_from_this().lock();
    func->Call(shared ? shared : std::make_shared<ui::PointerEventData>(data));
  }));
}

void RegisterPointerBridges(lua::LuaState& state) {
  lua::ClassBuilder<PointerEventChain>(state, "ZuFramework.PointerEventChain")
      .Property("Count", [](const PointerEventChain& c) { return static_cast<double>(c.size()); })
      .Method("Invoke", [](const PointerEventChain& c, ui::PointerEventData* data) {
        // C++ handlers take the data by reference, so a null pointer from the script has to end
        // here; the call then does nothing.
        if (data != nullptr) c.Invoke(*data);
      });

  using L = EventTriggerListener;
  // Turns a handler's member pointer into a function the binding can call with a nullable pointer.
  // The outer lambda runs once per handler during registration; the inner one holds the member
  // pointer by value, so it stays valid after this function returns.
  auto call = [](void (L::*handler)(ui::PointerEventData&)) {
    return [handler](L& l, ui::PointerEventData* data) {
      if (data != nullptr) (l.*handler)(*data);
    };
  };
  // Get is bound twice under one name, and the argument, a game object or a transform, decides
  // which runs. The slots are properties that a script assigns, while the OnPointer methods let it
  // raise the same events by hand.
  lua::ClassBuilder<L>(state, "ZuFramework.EventTriggerListener")
      .Base<ui::EventTrigger>()
      .StaticMethod("Get", [](engine::GameObject* go) { return L::Get(go); })
      .StaticMethod("Get", [](engine::Transform* t) { return L::Get(t); })
      .Property("onPointerClick", &ReadSlot<&L::onPointerClick>, &WriteSlot<&L::onPointerClick>)
      .Property("onPointerDown", &ReadSlot<&L::onPointerDown>, &WriteSlot<&L::onPointerDown>)
      .Property("onPointerUp", &ReadSlot<&L::onPointerUp>, &WriteSlot<&L::onPointerUp>)
      .Property("onPointerEnter", &ReadSlot<&L::onPointerEnter>, &WriteSlot<&L::onPointerEnter>)
      .Property("onPointerExit", &ReadSlot<&L::onPointerExit>, &WriteSlot<&L::onPointerExit>)
      .Method("OnPointerClick", call(&L::OnPointerClick))
      .Method("OnPointerDown", call(&L::OnPointerDown))
      .Method("OnPointerUp", call(&L::OnPointerUp))
      .Method("OnPointerEnter", call(&L::OnPointerEnter))
      .Method("OnPointerExit", call(&L::OnPointerExit));

  using M = EventTriggerManager;
  // The Add methods have a trailing argument that becomes false when the script leaves it out. The
  // Remove methods have no defaults, so the script passes all their arguments.
  lua::ClassBuilder<M>(state, "ZuFramework.EventTriggerManager")
      .StaticProperty("Instance", [] { return M::Instance(); })
      .Method("AddPointerClickListener", &M::AddPointerClickListener, lua::Defaults(false))
      .Method("AddPointerDownListener", &M::AddPointerDownListener, lua::Defaults(false))
      .Method("AddPointerUpListener", &M::AddPointerUpListener, lua::Defaults(false))
      .Method("AddPointerEnterListener", &M::AddPointerEnterListener, lua::Defaults(false))
      .Method("AddPointerExitListener", &M::AddPointerExitListener, lua::Defaults(false))
      .Method("RemovePointerClickListener", &M::RemovePointerClickListener)
      .Method("RemovePointerDownListener", &M::RemovePointerDownListener)
      .Method("RemovePointerUpListener", &M::RemovePointerUpListener)
      .Method("RemovePointerEnterListener", &M::RemovePointerEnterListener)
      .Method("RemovePointerExitListener", &M::RemovePointerExitListener);
}

void RegisterControlBridges(lua::LuaState& state) {
  using E = EngineEventListener;
  // A script can build a listener with or without a target table, through the two constructors or
  // through New, which has one form with an optional last argument.
  lua::ClassBuilder<E>(state, "ZuFramework.EngineEventListener")
      .Constructor<std::string, engine::GameObject*, lua::LuaFunctionPtr, lua::LuaTablePtr>()
      .Constructor<std::string, engine::GameObject*, lua::LuaFunctionPtr>()
      .StaticMethod(
          "New",
          [](std::string name, engine::GameObject* go, lua::LuaFunctionPtr f, lua::LuaTablePtr target) {
            // The result is a shared_ptr, so the script's reference takes part in ownership.
            // Without a fourth argument the target is a null table handle.
            return std::make_shared<E>(name, go, std::move(f), std::move(target));
          },
          lua::Defaults(lua::LuaTablePtr()))
      .Property("listener", &E::listener, &E::SetListener)
      .Property("targetLuaTable", &E::targetLuaTable)
      .Method("Destroy", &E::Destroy);

  using T = EngineEventListenerType;
  // The names are turned into std::string on each read so that scripts see ordinary Lua strings,
  // which they can pass as the name of a new listener.
  lua::ClassBuilder<T>(state, "ZuFramework.EngineEventListenerType")
      .StaticProperty("ButtonOnClick", [] { return std::string(T::ButtonOnClick); })
      .StaticProperty("InputFieldOnValueChanged", [] { return std::string(T::InputFieldOnValueChanged); })
      .StaticProperty("InputFieldOnEndEdit", [] { return std::string(T::InputFieldOnEndEdit); })
      .StaticProperty("ScrollRectOnValueChanged", [] { return std::string(T::ScrollRectOnValueChanged); })
      .StaticProperty("ToggleOnValueChanged", [] { return std::string(T::ToggleOnValueChanged); })
      .StaticProperty("SliderOnValueChanged", [] { return std::string(T::SliderOnValueChanged); })
      .StaticProperty("DropdownValueChanged", [] { return std::string(T::DropdownValueChanged); });

  using D = LuaDelagateCreator;
  // Just static methods are bound, so scripts call them on the class itself and need no instance.
  lua::ClassBuilder<D>(state, "ZuFramework.LuaDelagateCreator")
      .StaticMethod("Void", &D::Void)
      .StaticMethod("Bool", &D::Bool)
      .StaticMethod("Float", &D::Float)
      .StaticMethod("Double", &D::Double)
      .StaticMethod("Vector2", &D::Vector2)
      .StaticMethod("Vector3", &D::Vector3)
      .StaticMethod("String", &D::String)
      .StaticMethod("Object", &D::Object);

  using B = LuaBehaviour;
  // Lambdas adapt the methods whose C++ parameters do not suit a direct binding. CreateStringList
  // is static in C++ but bound as an instance method, so its lambda accepts the behaviour and
  // ignores it.
  lua::ClassBuilder<B>(state, "ZuFramework.LuaBehaviour")
      .Base<engine::Component>()
      .Method("RegOnActiveChanged", &B::RegOnActiveChanged)
      .Method("AddEngineEventListener",
              [](B& b, std::optional<std::string> name, engine::GameObject* go, lua::LuaFunctionPtr f) {
                // The optional lets a script pass nil as the name, which arrives as an empty
                // string.
                b.AddEngineEventListener(name.value_or(std::string()), go, std::move(f));
              })
      .Method("RemoveEngineEventListener",
              [](B& b, std::optional<std::string> name, engine::GameObject* go) {
                // Nil maps to the empty string exactly as when adding, so both calls use the same
                // name for it.
                b.RemoveEngineEventListener(name.value_or(std::string()), go);
              })
      .Method("SetText", [](B& b, engine::GameObject* go, std::string text) { b.SetText(go, text); })
      .Method("SetInputText",
              [](B& b, engine::GameObject* go, std::string text) { b.SetInputText(go, text); })
      .Method(
          "SetSprite",
          [](B& b, engine::GameObject* go, std::shared_ptr<ui::Sprite> sprite, bool native) {
            // This form takes a sprite and the next one a texture, both under the name SetSprite.
            // In both, the native flag is false when omitted.
            b.SetSprite(go, std::move(sprite), native);
          },
          lua::Defaults(false))
      .Method(
          "SetSprite",
          [](B& b, engine::GameObject* go, std::shared_ptr<ui::Texture2D> texture, bool native) {
            b.SetSprite(go, texture, native);
          },
          lua::Defaults(false))
      .Method("SetAlpha", &B::SetAlpha)
      .Method("GetAlpha", &B::GetAlpha)
      .Method("SetColor", &B::SetColor)
      .Method("CreateStringList",
              [](B&, std::vector<std::string> items) { return B::CreateStringList(items); })
      .Field("stringData", &B::stringData);
}

void RegisterInputBridges(lua::LuaState& state) {
  // Instance is read through a function on each access, so scripts get the current bridge and not
  // the one present at registration.
  lua::ClassBuilder<TouchBridge>(state, "ZuFramework.TouchBridge")
      .StaticProperty("Instance", [] { return TouchBridge::Instance(); })
      .Method("Initialize", &TouchBridge::Initialize)
      .Method("OnManagerDestroy", &TouchBridge::OnManagerDestroy);
}

}  // namespace

void RegisterLuaApi(lua::LuaState& state) {
  RegisterPointerBridges(state);
  RegisterControlBridges(state);
  RegisterInputBridges(state);

  // Registered without members: a script can hold the state that LuaManager.LuaState returns and
  // pass it on, but finds nothing to call on it.
  lua::ClassBuilder<lua::LuaState>(state, "ZuLua.LuaState");
  RegisterUtilityLuaApi(state);
  RegisterBehaviourLuaApi(state);

  // Close is bound to CloseFromScript because the direct Close would dispose the VM while the
  // calling script still runs in it. The lambdas taking std::string own the text for the length of
  // the call, which the string_view parameters of the C++ methods need.
  lua::ClassBuilder<LuaManager>(state, "ZuFramework.LuaManager")
      .StaticProperty("Instance", [] { return LuaManager::Instance(); })
      .Property("LuaState", [](LuaManager& m) { return m.LuaState(); })
      .Method("InitStart", &LuaManager::InitStart)
      .Method("RestartMain", &LuaManager::RestartMain)
      .Method("RestartLua", &LuaManager::RestartLua)
      .Method("DoFile", [](LuaManager& m, std::string name) { m.DoFile(name); })
      .Method("DoLuaRequire", [](LuaManager& m, std::string path) { m.DoLuaRequire(path); })
      .Method("FindFile", [](LuaManager& m, std::string name) { return m.FindFile(name); })
      .Method("GetFunction", [](LuaManager& m, std::string name) { return m.GetFunction(name); })
      .Method("CallFunction", [](LuaManager& m, std::string name) { m.CallFunction(name); })
      .Method("NewTable", [](LuaManager& m) { return m.NewTable(); })
      .Method("LuaGC", &LuaManager::LuaGC)
      .Method("Close", &LuaManager::CloseFromScript)
      .Method("AttachProfiler", &LuaManager::AttachProfiler)
      .Method("DetachProfiler", &LuaManager::DetachProfiler)
      .Method("TraceBack", [](LuaManager& m) { return m.TraceBack(); })
      .Method("AddSearchBundle",
              [](LuaManager& m, std::string name, engine::AssetBundle* bundle) {
                // The script supplies a raw pointer, while the search list takes shared ownership.
                // shared_from_this joins the existing owners, so the bundle must already be held
                // by a shared_ptr; nil is passed on as a null pointer.
                m.AddSearchBundle(name, bundle ? bundle->shared_from_this() : nullptr);
              })
      .Method("ClearSearchBundle", &LuaManager::ClearSearchBundle);

  // A Lua boolean reaches the bool form; a Lua string the text form.
  lua::ClassBuilder<LuaFuncManager>(state, "ZuFramework.LuaFuncManager")
      .StaticProperty("Instance", [] { return LuaFuncManager::Instance(); })
      .Method("addCustomListener",
              [](LuaFuncManager& m, std::string name, lua::LuaFunctionPtr func) {
                // The function handle is moved on, so this lambda keeps no reference of its own to
                // the Lua function.
                m.addCustomListener(name, std::move(func));
              })
      .Method("removeCustomListener",
              [](LuaFuncManager& m, std::string name) { m.removeCustomListener(name); })
      .StaticMethod("dispatchCustomEvent",
                    [](std::string name, bool payload) {
                      // Bound as a static method, so scripts dispatch without fetching Instance
                      // first. With true as payload this form runs, with "true" the one below.
                      LuaFuncManager::dispatchCustomEvent(std::move(name), payload);
                    })
      .StaticMethod("dispatchCustomEvent", [](std::string name, std::string payload) {
        LuaFuncManager::dispatchCustomEvent(std::move(name), std::move(payload));
      });
}

// Needs no Lua state, so it can run before a VM exists.
void RegisterTypes(di::TypeRegistry& registry) {
  // Taken by reference under the core's module name, so the types below join the core's own in one
  // module.
  auto& m = registry.Module(Core::kModuleName);
  const char* ns = "ZuFramework";
  // NoFactory leaves the container without a way to construct the class: components come to life
  // on a game object through AddComponent.
  m.Class<LuaManager>("LuaManager", ns).Base<ZuComponent>().NoFactory();
  m.Class<LuaFuncManager>("LuaFuncManager", ns).Base<ZuComponent>().NoFactory();
  // From here on the classes also carry a ComponentType attribute, which the two managers above do
  // without.
  m.Class<AndroidBackDispatcher>("AndroidBackDispatcher", ns)
      .Base<ZuComponent>()
      .NoFactory()
      .Attribute(engine::ComponentType::Of<AndroidBackDispatcher>());
  m.Class<EventTriggerManager>("EventTriggerManager", ns)
      .Base<ZuComponent>()
      .NoFactory()
      .Attribute(engine::ComponentType::Of<EventTriggerManager>());
  m.Class<TouchBridge>("TouchBridge", ns)
      .Base<ZuComponent>()
      .NoFactory()
      .Attribute(engine::ComponentType::Of<TouchBridge>());
  // Its base is the UI event trigger and not ZuComponent, matching the Base given in its Lua
  // registration.
  m.Class<EventTriggerListener>("EventTriggerListener", ns)
      .Base<ui::EventTrigger>()
      .NoFactory()
      .Attribute(engine::ComponentType::Of<EventTriggerListener>());
  // The attribute also names the stringData field. The Lua class binds the same member under the
  // same name, so a rename has to be made in both places.
  m.Class<LuaBehaviour>("LuaBehaviour", ns)
      .Base<engine::Component>()
      .NoFactory()
      .Attribute(engine::ComponentType::Of<LuaBehaviour>().Field("stringData", &LuaBehaviour::stringData));
  // The setting is registered under its own section name, and the remaining behaviour types go
  // into the same module.
  ZuRegisterSetting<AssetBundleSetting>(m, AssetBundleSetting::SectionName, ns);
  RegisterBehaviourTypes(m);
}

}  // namespace ZuFramework::Script
