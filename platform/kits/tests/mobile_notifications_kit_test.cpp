// The local-notifications kit's stand-in: channels, the schedule and its
// ids, cancel-all, and the driver playing the system (the notification that
// opened the application, a received one).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "kits/localnotify/mobile_notifications_driver.h"

namespace kits::localnotify {
namespace {

// Checks the notification schedule and the events the driver raises in the system's place. Titled
// builds each notification with one fixed fire time, so the text in the call log can be compared
// exactly. Sending adds to the driver's schedule and returns a rising id; received notifications
// go the other way, from the driver to the handlers added to the kit. Both tests read the kit's
// state through a driver, and the end of that driver resets it.
Notification Titled(std::string title) {
  Notification n;
  n.title = std::move(title);
  n.fireTime = engine::MakeLocalTime(2024, 5, 1, 12, 0, 30);
  return n;
}

TEST(MobileNotificationsKit, SchedulesWithRisingIdsUntilCancelled) {
  MobileNotificationsDriver driver;
  auto& kit = MobileNotifications();
  NotificationChannel channel;
  channel.id = "c1";
  channel.description = "first";
  kit.RegisterNotificationChannel(channel);
  channel.description = "second";
  kit.RegisterNotificationChannel(channel);  // the same id: updated in place
  ASSERT_EQ(driver.channels().size(), 1u);
  EXPECT_EQ(driver.channels()[0].description, "second");

  EXPECT_EQ(kit.SendNotification(Titled("a"), "c1"), 1);
  // An equal title and channel make a second entry, not a replacement as with channels.
  EXPECT_EQ(kit.SendNotification(Titled("a"), "c1"), 2);
  ASSERT_EQ(driver.scheduled().size(), 2u);
  EXPECT_EQ(driver.scheduled()[1].id, 2);
  EXPECT_EQ(driver.scheduled()[1].channelId, "c1");
  EXPECT_EQ(driver.log().Last("SendNotification")->args,
            (std::vector<std::string>{"c1", "a", "2024-05-01 12:00:30"}));

  kit.CancelAllNotifications();
  EXPECT_TRUE(driver.scheduled().empty());
  EXPECT_EQ(kit.SendNotification(Titled("b"), "c1"), 3);  // ids are never reused
  // The log keeps both registrations although they left one channel.
  EXPECT_EQ(driver.log().names(),
            (std::vector<std::string>{"RegisterNotificationChannel", "RegisterNotificationChannel",
                                      "SendNotification", "SendNotification", "CancelAllNotifications",
                                      "SendNotification"}));
}

TEST(MobileNotificationsKit, DriverPlaysTheSystemAndItsEndResetsTheKit) {
  engine::Engine engine;
  std::vector<std::string> received;
  {
    MobileNotificationsDriver driver;
    auto& kit = MobileNotifications();
    kit.notificationReceived().Add(
        [&](const NotificationIntentData& d) { received.push_back(d.notification.title); });
    EXPECT_FALSE(kit.GetLastNotificationIntent().has_value());
    driver.SetOpenedFrom(NotificationIntentData{7, "c1", Titled("opened")});
    EXPECT_EQ(kit.GetLastNotificationIntent()->notification.title, "opened");

    driver.FireNotificationReceived({8, "c1", Titled("now")});
    driver.FireNotificationReceived({9, "c1", Titled("later")}, Delivery::NextFrame);
    // The first was delivered inside its call; the second waits for the tick.
    EXPECT_EQ(received, std::vector<std::string>{"now"});
    engine.Tick();
    EXPECT_EQ(received, (std::vector<std::string>{"now", "later"}));
    // Still scheduled when the driver ends, so the empty schedule below shows the reset.
    kit.SendNotification(Titled("left"), "c1");
  }
  MobileNotificationsDriver next;
  EXPECT_TRUE(next.scheduled().empty());
  EXPECT_FALSE(MobileNotifications().GetLastNotificationIntent().has_value());
  EXPECT_EQ(MobileNotifications().notificationReceived().Count(), 0u);
  // The id counter starts again at 1 under a new driver.
  EXPECT_EQ(MobileNotifications().SendNotification(Titled("x"), "c1"), 1);
  // next is still alive, and a second driver is refused.
  EXPECT_THROW(MobileNotificationsDriver(), std::logic_error);
}

}  // namespace
}  // namespace kits::localnotify
