// CrashSightComponent: crash reports, a component of the launch table. It initialises crash reporting when
// the engine starts it.
//
//   CrashSightComponent* component = CrashSightComponent::Instance();   // set when the engine wakes it
#pragma once

#include "core/zu_component.h"

namespace ZuFramework {

class CrashSightComponent : public ZuComponent {
 public:
  // The component the engine woke last; null before and once it is destroyed.
  static CrashSightComponent* Instance() { return s_instance; }
  // The class logger, tagged "CrashSightComponent" with the framework's prefix tag "Zu".
  static IZuLogger& s_logger();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  // The kit was initialised (a local stand-in until the kit layer exists).
  bool kitInitialized() const { return _kitInitialized; }

  static void ResetForTests() { s_instance = nullptr; }

 private:
  bool _kitInitialized = false;
  static inline CrashSightComponent* s_instance = nullptr;
};

}  // namespace ZuFramework
