#include "kits/localnotify/mobile_notifications_driver.h"

#include <stdexcept>
#include <utility>

namespace kits::localnotify {

MobileNotificationsDriver::MobileNotificationsDriver() {
  if (s_live) throw std::logic_error("a MobileNotificationsDriver is already live");
  s_live = true;
  kit().ResetForTests();
}

MobileNotificationsDriver::~MobileNotificationsDriver() {
  kit().ResetForTests();
  s_live = false;
}

void MobileNotificationsDriver::FireNotificationReceived(NotificationIntentData intent, Delivery delivery) {
  // The function owns the intent, so a posted one outlives this call. The schedule and the last
  // intent stay as they were.
  Deliver(delivery, [intent = std::move(intent)] { kit().received_.Invoke(intent); });
}

}  // namespace kits::localnotify
