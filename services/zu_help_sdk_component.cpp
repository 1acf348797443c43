#include "services/zu_help_sdk_component.h"

namespace ZuFramework {

void ZuHelpSdkComponent::Awake() {
  s_instance = this;
}

void ZuHelpSdkComponent::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace ZuFramework
