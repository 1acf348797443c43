#include "services/local_notification_component.h"

#include <ctime>

#include "engine/console.h"

namespace ZuFramework {

IZuLogger& LocalNotificationComponent::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("LocalNotificationComponent");
  return *logger;
}

void LocalNotificationComponent::Awake() {
  s_instance = this;
  // The headless platform always has a notification centre.
  _handlerInstalled = true;
  _kitInitialized = true;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  engine::Console::Log(std::string("LocalNotificationComponent: ") + text);
}

void LocalNotificationComponent::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace ZuFramework
