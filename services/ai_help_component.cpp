#include "services/ai_help_component.h"

namespace ZuFramework {

IZuLogger& AIHelpComponent::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("AIHelpComponent");
  return *logger;
}

void AIHelpComponent::Awake() {
  s_instance = this;
  _kitInitialized = true;
}

void AIHelpComponent::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace ZuFramework
