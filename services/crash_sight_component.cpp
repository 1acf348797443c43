#include "services/crash_sight_component.h"

namespace ZuFramework {

IZuLogger& CrashSightComponent::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("CrashSightComponent");
  return *logger;
}

void CrashSightComponent::Awake() {
  s_instance = this;
}

void CrashSightComponent::Start() {
  _kitInitialized = true;
}

void CrashSightComponent::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace ZuFramework
