// MobileNotificationsDriver: a test's hold on the local-notifications kit:
// the channels and the schedule, which notification opened the application,
// and the received event.
//
//   kits::localnotify::MobileNotificationsDriver kit;   // resets the stand-in
//   kit.SetOpenedFrom(intent);                          // the application was opened from it
//   EXPECT_EQ(kit.scheduled().size(), 2u);
#pragma once

#include <optional>
#include <vector>

#include "kits/kit_delivery.h"
#include "kits/localnotify/local_mobile_notifications.h"

namespace kits::localnotify {

// One driver at a time; made and ended, it resets the stand-in (its event
// handlers too: make the driver before the components).
class MobileNotificationsDriver {
 public:
  MobileNotificationsDriver();
  ~MobileNotificationsDriver();
  MobileNotificationsDriver(const MobileNotificationsDriver&) = delete;
  MobileNotificationsDriver& operator=(const MobileNotificationsDriver&) = delete;

  // Call names: "RegisterNotificationChannel" (channel id), "SendNotification"
  // (channel id, title, fire time "yyyy-MM-dd HH:mm:ss"),
  // "CancelAllNotifications". Queries are not logged.
  const KitCallLog& log() const { return kit().log(); }

  const std::vector<NotificationChannel>& channels() const { return kit().channels_; }
  // What is scheduled, in the order it was sent.
  const std::vector<ScheduledNotification>& scheduled() const { return kit().scheduled_; }

  // The notification the application was opened from (none: opened otherwise).
  void SetOpenedFrom(std::optional<NotificationIntentData> intent) { kit().lastIntent_ = std::move(intent); }
  // A notification arrives while the application runs (the kit's event is
  // a main-thread one: Now or NextFrame).
  void FireNotificationReceived(NotificationIntentData intent, Delivery delivery = Delivery::Now);

 private:
  static LocalMobileNotifications& kit() { return LocalMobileNotifications::Instance(); }
  static inline bool s_live = false;
};

}  // namespace kits::localnotify
