#include "game/game_module.h"

#include "core/lua_binding_proxies.h"
#include "core/register_types.h"
#include "core/zu_attributes.h"
#include "core/zu_initialize_proxy.h"
#include "di/register_types.h"
#include "game/lua_binder.h"
#include "game/packet_builder_placeholder.h"
#if defined(ZU_GAME_HAS_SCRIPT)
#include "script/register_lua_api.h"
#endif

namespace game {

static_assert(std::string_view(kModuleName) == ZuFramework::ZuInitializeProxy::GameModuleName);

namespace {

void RegisterPlaceholders(di::TypeRegistry& registry) {
  using game::placeholder::INetStreamPacketBuilder;
  using game::placeholder::PacketBuilder;
  auto& framework = registry.Module(ZuFramework::kModuleName);
  if (registry.FindByFullName("ZuFramework.PacketBuilder")) return;  // the real codec is registered
  framework.Interface<INetStreamPacketBuilder>("INetStreamPacketBuilder", "ZuFramework");
  framework.Class<PacketBuilder>("PacketBuilder", "ZuFramework")
      .Implements<INetStreamPacketBuilder>()
      .Attribute(ZuFramework::ZuComponentAttribute{})
      .Members([](PacketBuilder& self, di::Injector& in) { self.Logger = in.Get<ZuFramework::IZuLogger>(); });
}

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

void RegisterProgramTypes(di::TypeRegistry& registry) {
  di::RegisterTypes(registry);
  ZuFramework::RegisterTypes(registry);
#if defined(ZU_GAME_HAS_SCRIPT)
  ZuFramework::RegisterScriptTypes(registry);
#endif
  RegisterPlaceholders(registry);
  RegisterGameModule(registry);
}

}  // namespace game
