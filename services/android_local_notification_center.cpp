/*
 * Construction sets up one notification channel, registers it with the kit and subscribes to
 * received notifications. Outgoing records are translated to the kit's form and sent on that
 * channel; received ones and the last intent come back through ToLocalNotification. Authorization
 * has no dialog here, so a request is simply answered with a refusal one frame later.
 */
#include "services/android_local_notification_center.h"
#include "tasks/main_thread_check.h"

#include <string>
#include <utility>

namespace ZuFramework {

namespace notify = kits::localnotify;

LocalNotification ToLocalNotification(const notify::Notification& notification) {
  LocalNotification record;
  record.title = notification.title;
  record.message = notification.text;
  record.SetStringData(notification.intentData);
  return record;
}

AndroidLocalNotificationCenter::AndroidLocalNotificationCenter() {
  _channel.id = ChannelID;
  _channel.name = ChannelName;
  _channel.description = ChannelDescription;
  _channel.importance = notify::kImportanceHigh;
  _channel.canBypassDnd = false;
  _channel.canShowBadge = false;
  _channel.enableLights = false;
  _channel.enableVibration = false;
  _channel.lockScreenVisibility = notify::kLockScreenVisibilityPrivate;
  notify::IMobileNotifications& kit = notify::MobileNotifications();
  // Every send names ChannelID, and Android 8 and later show nothing for a channel that does not
  // exist, so registration belongs in the constructor, ahead of the first send.
  kit.RegisterNotificationChannel(_channel);
  kit.notificationReceived().Add(
      [this, life = std::weak_ptr<bool>(life_)](const notify::NotificationIntentData& data) {
        // The weak pointer expires when life_ is destroyed with this object. lock() then gives
        // null and the captured this is never touched.
        if (life.lock()) OnNotificationReceived(data);
      });
}

void AndroidLocalNotificationCenter::OnNotificationReceived(const notify::NotificationIntentData& data) {
  if (onReceivedCallback) onReceivedCallback(ToLocalNotification(data.notification));
}

// The colour is always set, also when all of it is 0.
int AndroidLocalNotificationCenter::SendNotification(const LocalNotification& notification) {
  ZU_DCHECK_MAIN_THREAD();
  notify::Notification out;
  out.title = notification.title;
  out.text = notification.message;
  out.fireTime = notification.date.value_or(engine::LocalTime{});
  out.color = notification.titleColor;
  out.smallIcon = SmallIcon;
  // A record without string data is sent with an empty text, so the receiving side cannot tell it
  // from one whose data was empty.
  out.intentData = notification.stringData().value_or("");
  return notify::MobileNotifications().SendNotification(out, ChannelID);
}

void AndroidLocalNotificationCenter::CancelAllNotifications() {
  ZU_DCHECK_MAIN_THREAD();
  notify::MobileNotifications().CancelAllNotifications();
}

std::optional<LocalNotification> AndroidLocalNotificationCenter::GetLastNotification() {
  std::optional<notify::NotificationIntentData> intent =
      notify::MobileNotifications().GetLastNotificationIntent();
  if (!intent) return std::nullopt;
  return ToLocalNotification(intent->notification);
}

engine::Routine AndroidLocalNotificationCenter::RequestAuthorizationDialog(AuthorizationCallback onEnd) {
  // The callback is a by-value parameter, so the coroutine keeps its own copy across this wait.
  co_await engine::NextFrame{};
  if (onEnd) onEnd(false, kAuthorizationNotAccessible, std::nullopt);
}

}  // namespace ZuFramework
