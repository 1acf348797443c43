#include "core/register.h"
#include "core/zu_settings.h"
#include "engine/component_type.h"
#include "services/advertisement_component.h"
#include "services/purchasing_component.h"
#include "services/register.h"
#include "services/zu_services_setting.h"

namespace ZuFramework::Services {

void RegisterTypes(di::TypeRegistry& registry) {
  constexpr const char* ns = "ZuFramework";
  auto& m = registry.Module(Core::kModuleName);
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
}

}  // namespace ZuFramework::Services
