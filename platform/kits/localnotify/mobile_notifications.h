// The mobile local-notifications kit: notification channels, notifications
// scheduled on a channel at a local time, cancel-all, the notification that
// opened the application, and the received event. Main thread.
//
//   auto& kit = kits::localnotify::MobileNotifications();
//   kit.RegisterNotificationChannel(channel);
//   int id = kit.SendNotification(notification, channel.id);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/event.h"
#include "engine/local_clock.h"

namespace kits::localnotify {

// Android's channel importance and lock-screen visibility numbers.
inline constexpr int kImportanceHigh = 4;
inline constexpr int kLockScreenVisibilityPrivate = 0;

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 0;
  bool canBypassDnd = false;
  bool canShowBadge = false;
  bool enableLights = false;
  bool enableVibration = false;
  int lockScreenVisibility = 0;
  std::vector<std::int64_t> vibrationPattern;  // none when empty

  bool operator==(const NotificationChannel&) const = default;
};

// One notification. Fields a sender leaves alone keep their zero values.
struct Notification {
  std::string title;
  std::string text;
  engine::LocalTime fireTime{};
  std::optional<engine::Color> color;  // the accent colour; none: the system's
  std::string smallIcon;               // a drawable resource of the application
  std::string largeIcon;
  std::string intentData;  // handed back when the notification opens the application
  int number = 0;          // the badge number
  bool shouldAutoCancel = false;
  std::string group;

  bool operator==(const Notification&) const = default;
};

// A notification as the system hands it back: received, or the one that
// opened the application.
struct NotificationIntentData {
  int id = 0;
  std::string channel;
  Notification notification;
};

class IMobileNotifications {
 public:
  virtual ~IMobileNotifications() = default;

  virtual void RegisterNotificationChannel(const NotificationChannel& channel) = 0;
  // Schedules the notification on the channel; the system's id for it.
  virtual int SendNotification(const Notification& notification, const std::string& channelId) = 0;
  // Every notification of the application, scheduled or shown.
  virtual void CancelAllNotifications() = 0;
  // The notification the user opened the application from; none when it was
  // opened otherwise.
  virtual std::optional<NotificationIntentData> GetLastNotificationIntent() const = 0;
  // A notification arrived while the application runs.
  virtual engine::Event<const NotificationIntentData&>& notificationReceived() = 0;
};

// The process-wide kit: the local stand-in (kits/localnotify/local_mobile_notifications.h).
IMobileNotifications& MobileNotifications();

}  // namespace kits::localnotify
