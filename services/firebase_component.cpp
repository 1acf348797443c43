#include "services/firebase_component.h"

namespace ZuFramework {

IZuLogger& FirebaseComponent::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("FirebaseComponent");
  return *logger;
}

void FirebaseComponent::Awake() {
  s_instance = this;
  kitInitialized_ = true;
}

void FirebaseComponent::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace ZuFramework
