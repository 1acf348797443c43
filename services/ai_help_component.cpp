#include "services/ai_help_component.h"

namespace ZuFramework {

void AIHelpComponent::Awake() {
  s_instance = this;
  _kitInitialized = true;
}

void AIHelpComponent::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace ZuFramework
