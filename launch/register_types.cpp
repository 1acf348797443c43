#include "launch/register.h"

#include "core/register.h"
#include "engine/component_type.h"
#include "launch/canvas_adapter.h"
#include "launch/image_bg_adapter.h"
#include "launch/zu_launch_setting.h"

namespace ZuFramework::Launch {

void RegisterTypes(di::TypeRegistry& registry) {
  auto& m = registry.Module(Core::kModuleName);
  ZuRegisterSetting<ZuLaunchSetting>(m, "ZuLaunchSetting", "ZuFramework");
  // The screen adapters, set up on scene objects (their fields come with the scene).
  using engine::ComponentType;
  m.Class<CanvasAdapter>("CanvasAdapter", "ZuFramework")
      .Base<engine::Component>()
      .NoFactory()
      .Attribute(ComponentType::Of<CanvasAdapter>().Field("canvasScaler", &CanvasAdapter::canvasScaler));
  m.Class<ImageBGAdapter>("ImageBGAdapter", "ZuFramework")
      .Base<engine::Component>()
      .NoFactory()
      .Attribute(ComponentType::Of<ImageBGAdapter>().Field("imageBGRect", &ImageBGAdapter::imageBGRect));
}

}  // namespace ZuFramework::Launch
