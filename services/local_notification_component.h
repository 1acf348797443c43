// LocalNotificationComponent: local notifications, a component of the launch table. When woken it cancels
// every scheduled notification and installs its handler for received ones (when the notification centre is
// there), and writes the local date and time to the console.
//
//   LocalNotificationComponent* component = LocalNotificationComponent::Instance();   // set when the engine
//   wakes it
#pragma once

#include "core/zu_component.h"

namespace ZuFramework {

class LocalNotificationComponent : public ZuComponent {
 public:
  // The component the engine woke last; null before and once it is destroyed.
  static LocalNotificationComponent* Instance() { return s_instance; }
  // The class logger, tagged "LocalNotificationComponent" with the framework's prefix tag "Zu".
  static IZuLogger& s_logger();

  void Awake() override;
  void OnDestroy() override;
  // The kit was initialised (a local stand-in until the kit layer exists).
  bool kitInitialized() const { return _kitInitialized; }
  bool handlerInstalled() const { return _handlerInstalled; }

  static void ResetForTests() { s_instance = nullptr; }

 private:
  bool _kitInitialized = false;
  bool _handlerInstalled = false;
  static inline LocalNotificationComponent* s_instance = nullptr;
};

}  // namespace ZuFramework
