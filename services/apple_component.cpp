#include "services/apple_component.h"

#include "engine/application.h"

namespace ZuFramework {

IZuLogger& AppleComponent::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetLogger("AppleComponent");
  return *logger;
}

void AppleComponent::Awake() {
  s_instance = this;
  const bool supported = engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer;
  if (supported) {
    hasAuthenticationManager_ = true;
  } else {
    SetEnabled(false);
  }
  s_logger().Info(ZuLogValues{"Is current platform supported:", supported});
}

void AppleComponent::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace ZuFramework
