// ZuHelpSdkComponent: the help centre, a component of the launch table. Waking it only sets Instance.
//
//   ZuHelpSdkComponent* component = ZuHelpSdkComponent::Instance();   // set when the engine wakes it
#pragma once

#include "core/zu_component.h"

namespace ZuFramework {

class ZuHelpSdkComponent : public ZuComponent {
 public:
  // The component the engine woke last; null before and once it is destroyed.
  static ZuHelpSdkComponent* Instance() { return s_instance; }
  // The class logger, tagged "ZuHelpSdkComponent" with the framework's prefix tag "Zu".
  static IZuLogger& s_logger();

  void Awake() override;
  void OnDestroy() override;

  static void ResetForTests() { s_instance = nullptr; }

 private:
  static inline ZuHelpSdkComponent* s_instance = nullptr;
};

}  // namespace ZuFramework
