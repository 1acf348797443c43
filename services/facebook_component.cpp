#include "services/facebook_component.h"

namespace ZuFramework {

IZuLogger& FacebookComponent::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("FacebookComponent");
  return *logger;
}

void FacebookComponent::Awake() {
  s_instance = this;
  kitInitialized_ = true;
}

void FacebookComponent::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace ZuFramework
