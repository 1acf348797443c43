/*
 * Describes five component classes and one settings section to the type registry, so that the
 * engine can find them by name. Each component entry joins a class name and a namespace to an
 * engine::ComponentType, which lists the methods and fields reachable by text. The entries work
 * without Lua; the script bindings are made separately by RegisterLuaApi.
 */
#include "core/register.h"
#include "core/zu_settings.h"
#include "engine/component_type.h"
#include "engine/ui/input_field.h"
#include "services/advertisement_component.h"
#include "services/game_pay_component.h"
#include "services/help/demo.h"
#include "services/help/zu_help_component.h"
#include "services/purchasing_component.h"
#include "services/register.h"
#include "services/zu_services_setting.h"

namespace ZuFramework::Services {

void RegisterTypes(di::TypeRegistry& registry) {
  constexpr const char* ns = "ZuFramework";
  // Held by reference, so the entries land in the registry's own module, the one named by the
  // core, and not in a local copy.
  auto& m = registry.Module(Core::kModuleName);
  // No method is listed, as nothing calls this component by name; its C++ virtuals and the Lua
  // binding are enough.
  m.Class<PurchasingComponent>("PurchasingComponent", ns)
      .Base<ZuComponent>()
      .NoFactory()
      .Attribute(engine::ComponentType::Of<PurchasingComponent>());
  // The load retry is a delayed call by name.
  m.Class<AdvertisementComponent>("AdvertisementComponent", ns)
      .Base<ZuComponent>()
      .NoFactory()
      .Attribute(engine::ComponentType::Of<AdvertisementComponent>().Method(
          "RequestRewardedVideo", &AdvertisementComponent::RequestRewardedVideo));
  ZuRegisterSetting<ZuServicesSetting>(m, "ZuServicesSetting", ns);
  // A scene or a script attaches the billing bridge; the Android side's
  // answers reach it by method name.
  m.Class<GamePayComponent>("GamePayComponent", ns)
      .Base<ZuComponent>()
      .Attribute(engine::ComponentType::Of<GamePayComponent>()
                     .Method("OnProductInfoBack", &GamePayComponent::OnProductInfoBack)
                     .Method("OnPurchasesUpdated", &GamePayComponent::OnPurchasesUpdated));
  // The help centre's container template makes its behaviour; the
  // template's controls call it by name.
  m.Class<ZuHelp::ZuHelpComponent>("ZuHelpComponent", "ZuHelp")
      .Base<engine::Component>()
      .Attribute(engine::ComponentType::Of<ZuHelp::ZuHelpComponent>()
                     .Field("webViewObject", &ZuHelp::ZuHelpComponent::webViewObject)
                     .Method("OnClickClose", &ZuHelp::ZuHelpComponent::OnClickClose)
                     .Method("back", &ZuHelp::ZuHelpComponent::back)
                     .Method("forward", &ZuHelp::ZuHelpComponent::forward));
  // The quoted field and method names are matched as text, so renaming a C++ member does not
  // update them.
  m.Class<ZuHelp::Demo>("Demo", "ZuHelp")
      .Base<engine::Component>()
      .Attribute(engine::ComponentType::Of<ZuHelp::Demo>()
                     .Field("url", &ZuHelp::Demo::url)
                     .Field("inputField", &ZuHelp::Demo::inputField)
                     .Method("OpenUrl", &ZuHelp::Demo::OpenUrl));
}

}  // namespace ZuFramework::Services
