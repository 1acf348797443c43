/*
 * Holds the channels and the schedule in memory, with no timer behind them. Sending appends to
 * scheduled_ under a new id, and cancelling empties that list but keeps the channels. The channel
 * id of a sent notification is stored as given, without a look at the registered ones.
 */
#include "kits/localnotify/local_mobile_notifications.h"

namespace kits::localnotify {

IMobileNotifications& MobileNotifications() {
  return LocalMobileNotifications::Instance();
}

LocalMobileNotifications& LocalMobileNotifications::Instance() {
  static LocalMobileNotifications instance;
  return instance;
}

// A channel registered again with the same id is updated in place, as the
// system does.
void LocalMobileNotifications::RegisterNotificationChannel(const NotificationChannel& channel) {
  log_.Record("RegisterNotificationChannel", {channel.id});
  for (auto& known : channels_) {
    if (known.id == channel.id) {
      // The whole channel is replaced but keeps its place in the list, so channels_ stays in order
      // of first registration.
      known = channel;
      return;
    }
  }
  channels_.push_back(channel);
}

int LocalMobileNotifications::SendNotification(const Notification& notification,
                                               const std::string& channelId) {
  log_.Record("SendNotification",
              {channelId, notification.title, engine::FormatLocalTime(notification.fireTime)});
  // Incremented before use, so the first id is 1. Cancelling does not rewind it: after two sent
  // and a cancel, the next is 3.
  scheduled_.push_back({++lastId_, channelId, notification});
  return lastId_;
}

void LocalMobileNotifications::CancelAllNotifications() {
  log_.Record("CancelAllNotifications");
  scheduled_.clear();
}

void LocalMobileNotifications::ResetForTests() {
  log_.Clear();
  channels_.clear();
  scheduled_.clear();
  lastId_ = 0;
  lastIntent_.reset();
  received_.Clear();
}

}  // namespace kits::localnotify
