#include "game/game_module.h"

#include "core/database/register.h"
#include "core/lua/register.h"
#include "core/lua_binding_proxies.h"
#include "core/register.h"
#include "core/zu_attributes.h"
#include "core/zu_initialize_proxy.h"
#include "di/register.h"
#include "engine/register.h"
#include "engine/skeletal/register.h"
#include "engine/ui/register.h"
#include "game/lua_binder.h"
#include "launch/register.h"
#include "net/register.h"
#include "scene/register.h"
#include "script/register.h"
#include "services/register.h"
#include "services/wox/register.h"
#include "tessel/logger/register.h"
#include "tessel/register.h"
#include "ui/register.h"
#include "ui/screen_adaptation_hooks.h"

namespace game {

static_assert(std::string_view(kModuleName) == ZuFramework::ZuInitializeProxy::GameModuleName);

namespace {

void RegisterGameModule(di::TypeRegistry& registry) {
  auto& m = registry.Module(kModuleName);
  m.Class<::LuaBinder>("LuaBinder").Attribute(ZuFramework::ZuLuaBinderEntry{&::LuaBinder::Bind});
  m.Class<::DelegateFactory>("DelegateFactory")
      .Attribute(ZuFramework::ZuDelegateFactoryEntry{
          [](di::TypeKey type, const std::any& f) { return ::DelegateFactory::CreateDelegate(type, f); },
          [](di::TypeKey type, const std::any& f, const std::any& self) {
            return ::DelegateFactory::CreateDelegate(type, f, self);
          },
          [](const std::any& cb, const std::any& f) { return ::DelegateFactory::RemoveDelegate(cb, f); },
          [](const std::any& cb, const std::any& other) {
            return ::DelegateFactory::RemoveDelegateCallback(cb, other);
          },
          [] { ::DelegateFactory::Init(); }});
}

}  // namespace

// One line per library, in the order of docs/layers.md.
void RegisterProgramTypes(di::TypeRegistry& registry) {
  di::RegisterTypes(registry);
  engine::RegisterTypes(registry);
  ui::RegisterTypes(registry);
  skeletal::RegisterTypes(registry);
  ZuFramework::Core::RegisterTypes(registry);
  ZuFramework::Script::RegisterTypes(registry);
  ZuFramework::Database::RegisterTypes(registry);
  ZuFramework::CoreLua::RegisterTypes(registry);
  ZuFramework::UIKit::RegisterTypes(registry);
  ZuFramework::Net::RegisterTypes(registry);
  ZuFramework::Scene::RegisterTypes(registry);
  Zuvanti::Tessel::Core::RegisterTypes(registry);
  Zuvanti::Tessel::Logger::RegisterTypes(registry);  // the client-log module
  ZuFramework::Services::RegisterTypes(registry);
  ZuFramework::Wox::RegisterTypes(registry);  // the attribution module
  ZuFramework::Launch::RegisterTypes(registry);
  RegisterGameModule(registry);
  // Not a type: the core's Utility reads the UI library's screen adaptation
  // through this hook, installed with the program's types.
  ZuFramework::UI::InstallScreenAdaptation();
}

}  // namespace game
