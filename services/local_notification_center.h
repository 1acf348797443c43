// The back end of the local notifications: ILocalNotificationCenter, what the
// component asks of a platform, and LocalNotificationCenter, the base every
// back end derives from, with the handler of notifications that arrive while
// the application runs.
//
//   center.onReceivedCallback = [](const LocalNotification& n) { ... };
//   int id = center.SendNotification(notification);
//   component->StartRoutine(center.RequestAuthorizationDialog(onEnd));   // a per-frame task
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/routine.h"
#include "services/local_notification.h"

namespace ZuFramework {

// (granted, error message, device token)
using AuthorizationCallback = std::function<void(bool granted, const std::string& errorMsg,
                                                 const std::optional<std::string>& deviceToken)>;

class ILocalNotificationCenter {
 public:
  virtual ~ILocalNotificationCenter() = default;

  // The platform's id of the scheduled notification.
  virtual int SendNotification(const LocalNotification& notification) = 0;
  virtual void CancelAllNotifications() = 0;
  // The notification that opened the application, or none.
  virtual std::optional<LocalNotification> GetLastNotification() = 0;
  // Asks for permission to notify; onEnd hears the answer. The caller runs
  // the routine (Component::StartRoutine).
  virtual engine::Routine RequestAuthorizationDialog(AuthorizationCallback onEnd) = 0;
  virtual bool IsAuthorizationAlertShowed() = 0;
};

class LocalNotificationCenter : public ILocalNotificationCenter {
 public:
  // Called with each notification that arrives while the application runs.
  std::function<void(const LocalNotification&)> onReceivedCallback;
};

}  // namespace ZuFramework
