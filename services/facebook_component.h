// FacebookComponent: Facebook login and sharing, a component of the launch table. When woken it initialises
// the Facebook kit.
//
//   FacebookComponent* component = FacebookComponent::Instance();   // set when the engine wakes it
#pragma once

#include "core/zu_component.h"

namespace ZuFramework {

class FacebookComponent : public ZuComponent {
 public:
  // The component the engine woke last; null before and once it is destroyed.
  static FacebookComponent* Instance() { return s_instance; }
  // The class logger, tagged "FacebookComponent" with the framework's prefix tag "Zu".
  static IZuLogger& s_logger();

  void Awake() override;
  void OnDestroy() override;
  // The kit was initialised (a local stand-in until the kit layer exists).
  bool kitInitialized() const { return kitInitialized_; }

  static void ResetForTests() { s_instance = nullptr; }

 private:
  bool kitInitialized_ = false;
  static inline FacebookComponent* s_instance = nullptr;
};

}  // namespace ZuFramework
