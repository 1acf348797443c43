// AppleComponent: Sign in with Apple, a component of the launch table. When woken it creates its
// authentication manager where the platform supports Sign in with Apple (iOS), else it disables itself.
//
//   AppleComponent* component = AppleComponent::Instance();   // set when the engine wakes it
#pragma once

#include "core/zu_component.h"

namespace ZuFramework {

class AppleComponent : public ZuComponent {
 public:
  // The component the engine woke last; null before and once it is destroyed.
  static AppleComponent* Instance() { return s_instance; }
  // The class logger, tagged "AppleComponent" without a prefix tag.
  static IZuLogger& s_logger();

  void Awake() override;
  void OnDestroy() override;
  // The kit was initialised (a local stand-in until the kit layer exists).
  bool kitInitialized() const { return kitInitialized_; }
  bool hasAuthenticationManager() const { return hasAuthenticationManager_; }

  static void ResetForTests() { s_instance = nullptr; }

 private:
  bool kitInitialized_ = false;
  bool hasAuthenticationManager_ = false;
  static inline AppleComponent* s_instance = nullptr;
};

}  // namespace ZuFramework
