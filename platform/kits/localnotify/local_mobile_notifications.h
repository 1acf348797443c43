// The local stand-in of the mobile local-notifications kit, the process-wide
// kit of this build. It keeps what is scheduled and never shows or delivers
// anything by itself; its driver reads the schedule and plays the system.
//
//   kits::localnotify::LocalMobileNotifications::Instance().ResetForTests();   // what a driver does for you
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kits/kit_calls.h"
#include "kits/localnotify/mobile_notifications.h"

namespace kits::localnotify {

class MobileNotificationsDriver;

// A notification waiting for its time.
struct ScheduledNotification {
  int id = 0;
  std::string channelId;
  Notification notification;
};

class LocalMobileNotifications final : public IMobileNotifications {
 public:
  static LocalMobileNotifications& Instance();

  void RegisterNotificationChannel(const NotificationChannel& channel) override;
  int SendNotification(const Notification& notification, const std::string& channelId) override;
  void CancelAllNotifications() override;
  std::optional<NotificationIntentData> GetLastNotificationIntent() const override { return lastIntent_; }
  engine::Event<const NotificationIntentData&>& notificationReceived() override { return received_; }

  // What it was asked, in order (the driver's header lists the call names).
  KitCallLog& log() { return log_; }

  // No channel, nothing scheduled, ids from 1 again, not opened from a
  // notification, no handler on the received event, empty log.
  void ResetForTests();

 private:
  friend class MobileNotificationsDriver;

  KitCallLog log_;
  std::vector<NotificationChannel> channels_;
  std::vector<ScheduledNotification> scheduled_;
  int lastId_ = 0;
  std::optional<NotificationIntentData> lastIntent_;
  engine::Event<const NotificationIntentData&> received_;
};

}  // namespace kits::localnotify
