#include "services/zu_help_sdk_component.h"

namespace ZuFramework {

IZuLogger& ZuHelpSdkComponent::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("ZuHelpSdkComponent");
  return *logger;
}

void ZuHelpSdkComponent::Awake() {
  s_instance = this;
}

void ZuHelpSdkComponent::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace ZuFramework
