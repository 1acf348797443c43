// Local notifications from real Lua through the binding, with the
// notifications kit driven by the test and the local clock set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/local_clock.h"
#include "kits/localnotify/mobile_notifications_driver.h"
#include "services/android_local_notification_center.h"
#include "services/local_notification_component.h"
#include "services_fixture.h"

namespace ZuFramework {
namespace {

namespace notify = kits::localnotify;
using engine::MakeLocalTime;

// Schedules and reads notifications against a clock that starts at noon on a fixed day, so fire
// times can be compared exactly; the clock then moves with the engine's frames. Scripts act
// through the component, and the kit's driver shows what was scheduled, logged and registered.
// Waking is left to each test, because what was scheduled before it matters.
class LocalNotificationTest : public testing::ServicesFixture {
 protected:
  LocalNotificationTest() { engine::LocalClock::SetForTests(MakeLocalTime(2024, 5, 1, 12, 0, 0)); }

  LocalNotificationComponent* Wake() {
    component = launch->AddComponent<LocalNotificationComponent>();
    // Lua's pairs() gives no fixed order, so Fields sorts the keys to get one comparable text, for
    // example "message=M;title=A".
    Lua(R"(
      notes = ZuFramework.LocalNotificationComponent.Instance
      -- The table's fields as "key=value" in key order; "!" marks a value that is no string.
      function Fields(t)
        if t == nil then return "nil" end
        local keys = {}
        for k in pairs(t) do keys[#keys + 1] = k end
        table.sort(keys)
        local parts = {}
        for _, k in ipairs(keys) do parts[#parts + 1] = k .. "=" .. (type(t[k]) == "string" and t[k] or "!") end
        return table.concat(parts, ";")
      end
    )");
    return component;
  }
  // Opens the application from a notification titled "A" with the given data.
  void OpenFrom(const std::string& intentData) {
    notify::Notification n;
    n.title = "A";
    n.text = "M";
    n.intentData = intentData;
    kit.SetOpenedFrom(notify::NotificationIntentData{5, AndroidLocalNotificationCenter::ChannelID, n});
  }
  const std::vector<notify::ScheduledNotification>& Scheduled() const { return kit.scheduled(); }

  notify::MobileNotificationsDriver kit;
  LocalNotificationComponent* component = nullptr;
};

TEST_F(LocalNotificationTest, WakeRegistersTheChannelAndCancelsWhatAnEarlierRunLeft) {
  // Sent before the component wakes, so that the cancelling has something to remove. It is also
  // the first name in the kit's log below.
  notify::MobileNotifications().SendNotification(notify::Notification{},
                                                 "DefaultChannelID");  // a previous run
  Wake();
  EXPECT_TRUE(Scheduled().empty());
  EXPECT_EQ(kit.log().names(), (std::vector<std::string>{"SendNotification", "RegisterNotificationChannel",
                                                         "CancelAllNotifications"}));
  notify::NotificationChannel channel;
  channel.id = "DefaultChannelID";
  channel.name = "DefaultChannel";
  channel.description = "Generic notifications";
  channel.importance = 4;
  channel.lockScreenVisibility = 0;
  EXPECT_EQ(kit.channels(), std::vector<notify::NotificationChannel>{channel});
  EXPECT_TRUE(console.Contains(engine::LogType::Log, "2024-05-01 12:00:00"));

  // The component listens to the kit's event from waking on; what shows of a received notification
  // here is its log line.
  kit.FireNotificationReceived({3, "DefaultChannelID", notify::Notification{}});
  EXPECT_TRUE(console.Contains("[Event][Zu][LocalNotificationComponent] Notification received."));
  Lua("note(notes:IsAuthorizationAlertShowed())");
  EXPECT_EQ(Trace(), "false");
}

TEST_F(LocalNotificationTest, OneNameTwiceSchedulesTwoAndRemovingTheNameLeavesBoth) {
  Wake();
  // A delay of 90 seconds from 12:00:00 gives the fire time 12:01:30 checked below.
  Lua(R"(notes:AddNotification("daily", "Dice", "Roll again", 90, { r = 1, g = 0.5, b = 0, a = 1 }, '{"tab":"map"}'))");
  // Moves the clock to 12:00:02, so the two notifications get different starting times.
  engine_.RunFor(2.0);
  Lua(R"(notes:AddNotification("daily", "Dice!", "Now", 0, { r = 0, g = 0, b = 0, a = 0 }, nil))");
  Lua(R"(notes:RemoveNotification("daily"))");
  // The component's table has one entry per name, while the kit keeps each notification it was
  // sent. Removing the name clears the entry and does not cancel what is already scheduled.
  EXPECT_TRUE(component->notifications().empty());
  ASSERT_EQ(Scheduled().size(), 2u);

  notify::Notification first;
  first.title = "Dice";
  first.text = "Roll again";
  first.fireTime = MakeLocalTime(2024, 5, 1, 12, 1, 30);
  first.color = engine::Color{1, 0.5f, 0, 1};
  first.smallIcon = "notify_icon_small";
  first.intentData = R"({"tab":"map"})";
  EXPECT_EQ(Scheduled()[0].notification, first);  // every other setting at its zero value
  EXPECT_EQ(Scheduled()[0].channelId, "DefaultChannelID");
  const notify::Notification& second = Scheduled()[1].notification;
  EXPECT_EQ(second.fireTime, MakeLocalTime(2024, 5, 1, 12, 0, 2));  // a delay of 0 is now
  EXPECT_EQ(second.color, engine::Color::clear());                  // set even when all of it is 0
  EXPECT_EQ(second.intentData, "");

  // Cancelling all keeps the table.
  Lua(R"(notes:AddNotification("weekly", "W", "w", 60, { r = 0, g = 0, b = 1, a = 1 }, ""))");
  Lua("notes:RemoveAllNotification()");
  EXPECT_TRUE(Scheduled().empty());
  EXPECT_EQ(component->notifications().count("weekly"), 1u);
}

TEST_F(LocalNotificationTest, LastNotificationCarriesItsDataAsFields) {
  Wake();
  Lua("note(Fields(notes:GetLastNotification()))");
  EXPECT_EQ(Trace(), "nil");  // not opened from a notification

  struct Case {
    const char* data;
    const char* fields;
    bool errorLine;
  };
  // A title in the data replaces the notification's own. Numbers, booleans and null arrive as
  // text, and nested values as compact JSON with sorted keys, so {"y":2,"x":1} becomes
  // {"x":1,"y":2}. Text that is cut off or is not an object logs one error and leaves the
  // notification's own fields; empty text counts as no data and logs nothing.
  const Case cases[] = {
      {R"({"title":"B","tab":"map and more"})", "message=M;tab=map and more;title=B", false},
      {R"({"level":3,"ratio":1.5,"vip":true,"none":null})",
       "level=3;message=M;none=null;ratio=1.5;title=A;vip=true", false},
      {R"({"pos":{"y":2,"x":1},"ids":[1,"two"]})", R"(ids=[1,"two"];message=M;pos={"x":1,"y":2};title=A)",
       false},
      {R"({"title":)", "message=M;title=A", true},
      {"[1,2]", "message=M;title=A", true},
      {"", "message=M;title=A", false},
  };
  for (const Case& c : cases) {
    // Cleared in each round so that the error count belongs to this case alone.
    console.Clear();
    OpenFrom(c.data);
    Lua("note(Fields(notes:GetLastNotification()))");
    EXPECT_EQ(Trace(), c.fields) << c.data;
    EXPECT_EQ(console.Count(engine::LogType::Error), c.errorLine ? 1u : 0u) << c.data;
  }
  // One event line per data member.
  console.Clear();
  OpenFrom(R"({"title":"B","tab":"map"})");
  Lua("notes:GetLastNotification()");
  EXPECT_TRUE(console.Contains(
      "[Event][Zu][LocalNotificationComponent] LocalNotification data: Key[title]-Value[B]"));
  EXPECT_TRUE(console.Contains("LocalNotification data: Key[tab]-Value[map]"));
  int dataLines = 0;
  for (const std::string& line : console.Messages(engine::LogType::Log))
    dataLines += line.find("LocalNotification data: ") != std::string::npos;
  // The two members of the data are counted, title among them although it replaces a field. The
  // notification's own message gets no such line.
  EXPECT_EQ(dataLines, 2);
}

TEST_F(LocalNotificationTest, MalformedDataIsReadOnceAndTheNotificationStillGoesOut) {
  Wake();
  // Both calls pass the same broken text under one name. Each still schedules its notification;
  // the text costs the entry its data, not its delivery.
  Lua(R"(for _ = 1, 2 do notes:AddNotification("n", "T", "m", 5, { r = 1, g = 1, b = 1, a = 1 }, "{oops") end)");
  EXPECT_EQ(Scheduled().size(), 2u);
  EXPECT_EQ(console.Count(engine::LogType::Error), 1u);  // the same text again is not read again
  EXPECT_EQ(component->notifications().at("n")->data().size(), 0u);
  // A different text for the same name is read afresh, so the entry now has data, with the number
  // 1 held as the text "1".
  Lua(R"(notes:AddNotification("n", "T", "m", 5, { r = 1, g = 1, b = 1, a = 1 }, '{"a":1}'))");
  EXPECT_EQ(component->notifications().at("n")->data().at("a"), "1");
  EXPECT_EQ(Scheduled().size(), 3u);
}

TEST_F(LocalNotificationTest, AuthorizationIsRefusedOneFrameLaterAndTheCallbackReleased) {
  Wake();
  // The callback is a local of this chunk and otherwise held weakly, so after the chunk ends just
  // the component keeps it alive until the answer.
  Lua(R"(
    local onEnd = function(granted, text) note(granted, text) end
    weak = setmetatable({ onEnd }, { __mode = "v" })
    notes:RequestAuthorizationDialog(onEnd)
  )");
  // The refusal must not run inside the request itself: a script can finish its own work before
  // its callback is called in the next frame.
  EXPECT_EQ(Trace(), "");
  engine_.Tick();
  EXPECT_EQ(Trace(),
            "false Request notification authorization failed, error msg: Authorization requesting is not "
            "accessible on Android");
  // Once the callback has run the component must let go of it, and a collection then clears the
  // weak entry.
  lua.Collect();
  Lua("note(weak[1] == nil)");
  EXPECT_EQ(Trace(), "true");
}

}  // namespace
}  // namespace ZuFramework
