/*
 * Keeps the scripts' notifications in a table by name and passes the scheduling to one
 * process-wide back end. Awake must run first: it publishes the instance, clears old schedules and
 * installs the received handler. Results for scripts go back as Lua tables or through a Lua
 * function. The table and the platform's schedule are separate, so removing from one leaves the
 * other as it was.
 */
#include "services/local_notification_component.h"

#include <chrono>
#include <stdexcept>
#include <utility>

#include "engine/console.h"
#include "engine/local_clock.h"
#include "script/lua_function_helper.h"
#include "script/lua_manager.h"
#include "services/android_local_notification_center.h"

namespace ZuFramework {

IZuLogger& LocalNotificationComponent::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("LocalNotificationComponent");
  return *logger;
}

// Shared by all components and not tied to their lifetime: a component's destruction leaves the
// back end and its handler in place.
LocalNotificationCenter& LocalNotificationComponent::NotificationCenter() {
  if (!s_notificationCenter) s_notificationCenter = std::make_unique<AndroidLocalNotificationCenter>();
  return *s_notificationCenter;
}

// The handler outlives this component with the back end: it captures nothing.
void LocalNotificationComponent::Awake() {
  s_instance = this;
  NotificationCenter().CancelAllNotifications();
  NotificationCenter().onReceivedCallback = [](const LocalNotification&) {
    s_logger().Event("Notification received.");
  };
  engine::Console::Log(engine::FormatLocalTime(engine::LocalClock::Now()));
}

void LocalNotificationComponent::OnDestroy() {
  // A newer component may have woken already; the check keeps its pointer from being cleared by
  // the older one.
  if (s_instance == this) s_instance = nullptr;
}

void LocalNotificationComponent::AddNotification(const std::string& name, const std::string& title,
                                                 const std::string& message, int delaySeconds,
                                                 engine::Color titleColor,
                                                 std::optional<std::string> stringData) {
  // A new name gets a null pointer here and its object on the next line. A known name keeps its
  // object, so anyone holding the shared pointer sees the new values.
  std::shared_ptr<LocalNotification>& entry = _notificationDict[name];
  if (!entry) entry = std::make_shared<LocalNotification>();
  entry->name = name;
  entry->title = title;
  entry->message = message;
  // Counted from the moment of this call: 3600 at 10:00 gives 11:00.
  entry->date = engine::LocalClock::Now() + std::chrono::seconds(delaySeconds);
  entry->titleColor = titleColor;
  entry->SetStringData(std::move(stringData));
  NotificationCenter().SendNotification(*entry);
}

void LocalNotificationComponent::RemoveNotification(const std::string& name) {
  _notificationDict.erase(name);
}

void LocalNotificationComponent::RemoveAllNotification() {
  NotificationCenter().CancelAllNotifications();
}

// The data members are set after the three fields, so a member named
// "title" replaces the title.
lua::LuaTablePtr LocalNotificationComponent::GetLastNotification() {
  std::optional<LocalNotification> notification = NotificationCenter().GetLastNotification();
  if (!notification) return nullptr;
  LuaManager* host = LuaManager::Instance();
  // Checked only once there is a notification to convert, so without a Lua host an ordinary start
  // still returns null instead of throwing.
  if (host == nullptr) throw std::logic_error("GetLastNotification needs the Lua host");
  lua::LuaTablePtr table = host->NewTable();
  if (notification->name) table->Set("name", *notification->name);
  table->Set("title", notification->title);
  table->Set("message", notification->message);
  for (const auto& [key, value] : notification->data()) {
    table->Set(key, value);
    s_logger().Event("LocalNotification data: Key[" + key + "]-Value[" + value + "]");
  }
  return table;
}

bool LocalNotificationComponent::IsAuthorizationAlertShowed() {
  return NotificationCenter().IsAuthorizationAlertShowed();
}

// The function is released after its one call.
void LocalNotificationComponent::RequestAuthorizationDialog(lua::LuaFunctionPtr onEnd) {
  // Captures the function by value and not this, because the answer comes after this method has
  // returned.
  AuthorizationCallback answer = [onEnd](bool granted, const std::string& errorMsg,
                                         const std::optional<std::string>& deviceToken) {
    const std::string text =
        granted ? kAuthorizationSucceeded + deviceToken.value_or("") : kAuthorizationFailed + errorMsg;
    LuaFunctionHelper::Call(onEnd, granted, text);
    LuaFunctionHelper::Dispose(onEnd);
  };
  // The routine runs on this component, which has to start it for the request to proceed.
  StartRoutine(NotificationCenter().RequestAuthorizationDialog(std::move(answer)));
}

void LocalNotificationComponent::ResetForTests() {
  s_instance = nullptr;
  // The received handler goes with the back end; the next Awake installs it on a new one.
  s_notificationCenter.reset();
}

}  // namespace ZuFramework
