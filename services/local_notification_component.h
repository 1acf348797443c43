// LocalNotificationComponent: local notifications for the scripts, by name,
// over the platform's back end. Its wake cancels whatever an earlier run
// left scheduled.
//
//   local notes = ZuFramework.LocalNotificationComponent.Instance
//   notes:AddNotification("daily", "Dice are back", "Come and roll", 3600, Color(1, 0.5, 0, 1), '{"tab":
//   "map"}') local opened = notes:GetLastNotification()   -- nil unless a notification opened the game
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/zu_component.h"
#include "engine/color.h"
#include "lua/lua_ref.h"
#include "services/local_notification.h"
#include "services/local_notification_center.h"

namespace ZuFramework {

class LocalNotificationComponent : public ZuComponent {
 public:
  static constexpr const char* kAuthorizationSucceeded =
      "Request notification authorization succeed, deviceToken: ";
  static constexpr const char* kAuthorizationFailed =
      "Request notification authorization failed, error msg: ";

  // The component the engine woke last; null before and once it is destroyed.
  static LocalNotificationComponent* Instance() { return s_instance; }
  // The class logger, tagged "LocalNotificationComponent" with the framework's prefix tag "Zu".
  static IZuLogger& s_logger();
  // The process-wide back end, made on first use (an Android one).
  static LocalNotificationCenter& NotificationCenter();

  // Cancels everything scheduled, hands the back end its received handler
  // and writes the local date and time to the console.
  void Awake() override;
  void OnDestroy() override;

  // The script members. A name already in the table is updated and
  // scheduled once more; the earlier notification stays scheduled.
  void AddNotification(const std::string& name, const std::string& title, const std::string& message,
                       int delaySeconds, engine::Color titleColor, std::optional<std::string> stringData);
  // Takes the name out of the table only: what the platform has stays scheduled.
  void RemoveNotification(const std::string& name);
  // Cancels every notification of the platform; the table keeps its entries.
  void RemoveAllNotification();
  // The notification that opened the application as a table ("title",
  // "message", then each data member), or null.
  lua::LuaTablePtr GetLastNotification();
  bool IsAuthorizationAlertShowed();
  // onEnd(granted, text) in a later frame.
  void RequestAuthorizationDialog(lua::LuaFunctionPtr onEnd);

  // The notifications scheduled in this run, by name.
  const std::map<std::string, std::shared_ptr<LocalNotification>>& notifications() const {
    return _notificationDict;
  }

  // Forgets the instance and the back end (a test's kit driver has cleared
  // the kit it registered with).
  static void ResetForTests();

 private:
  std::map<std::string, std::shared_ptr<LocalNotification>> _notificationDict;

  static inline LocalNotificationComponent* s_instance = nullptr;
  static inline std::unique_ptr<LocalNotificationCenter> s_notificationCenter;
};

}  // namespace ZuFramework
