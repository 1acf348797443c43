// AndroidLocalNotificationCenter: the local notifications over the mobile
// local-notifications kit, on one channel registered when it is made.
//
//   auto center = std::make_unique<AndroidLocalNotificationCenter>();   // registers the channel
//   center->SendNotification(notification);                              // on "DefaultChannelID"
//
// Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "kits/localnotify/mobile_notifications.h"
#include "services/local_notification_center.h"

namespace ZuFramework {

class AndroidLocalNotificationCenter : public LocalNotificationCenter {
 public:
  static constexpr const char* ChannelID = "DefaultChannelID";
  static constexpr const char* ChannelName = "DefaultChannel";
  static constexpr const char* ChannelDescription = "Generic notifications";
  // The small-icon resource of the Android application.
  static constexpr const char* SmallIcon = "notify_icon_small";
  static constexpr const char* kAuthorizationNotAccessible =
      "Authorization requesting is not accessible on Android";

  // Registers the channel and listens for received notifications.
  AndroidLocalNotificationCenter();

  int SendNotification(const LocalNotification& notification) override;
  void CancelAllNotifications() override;
  std::optional<LocalNotification> GetLastNotification() override;
  // One frame later: (false, kAuthorizationNotAccessible, none).
  engine::Routine RequestAuthorizationDialog(AuthorizationCallback onEnd) override;
  bool IsAuthorizationAlertShowed() override { return false; }

  const kits::localnotify::NotificationChannel& channel() const { return _channel; }

 private:
  void OnNotificationReceived(const kits::localnotify::NotificationIntentData& data);

  kits::localnotify::NotificationChannel _channel;
  // The kit outlives this back end and keeps its handler: the handler only
  // forwards while this lives.
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

// A platform notification as the record: title, message and stringData from
// it; name and date unset.
LocalNotification ToLocalNotification(const kits::localnotify::Notification& notification);

}  // namespace ZuFramework
