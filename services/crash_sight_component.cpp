/*
 * Start configures the crash-report kit from the game settings, the device id and a stored user
 * id, then launches it. SetUserID changes the reported user in the running kit and stores it,
 * which is how the choice reaches the Start of the next run.
 */
#include "services/crash_sight_component.h"

#include "core/device_info.h"
#include "core/game_settings.h"
#include "engine/preferences.h"
#include "kits/crashreport/crash_report.h"
#include "services/zu_services_setting.h"

namespace ZuFramework {

namespace crash = kits::crashreport;

IZuLogger& CrashSightComponent::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("CrashSightComponent");
  return *logger;
}

void CrashSightComponent::Awake() {
  s_instance = this;
}

// The device id is made (and stored) before the preference is read, so a
// first start reports it. The ids and the address are never logged.
void CrashSightComponent::Start() {
  s_logger().Info("CrashSightComponent Initialize.");
  crash::ICrashReport& kit = crash::CrashReport();
  kit.ConfigDebugMode(!GameSettings::IsRelease());
  const std::string deviceId = DeviceInfo::GetDeviceUniqueIdentifier();
  // The device id is only the fallback for a missing preference: after SetUserID("42") the next
  // run reports 42.
  const std::string userId = engine::Preferences::GetString(CrashSightUserIDKey, deviceId);
  kit.ConfigDefault(GameSettings::CurrentLanguage(), GameSettings::GetVersion(), userId, 0);
  kit.ConfigAutoReportLogLevel(crash::LogSeverity::Error);
  kit.ConfigCrashServerUrl(ZuServicesSetting::ValueOf(&ZuServicesSetting::CrashSightUploadUrlAndroid));
  // The Config calls all come before this one, so the kit already has its user, log level and
  // server address when it starts.
  kit.InitWithAppId(ZuServicesSetting::ValueOf(&ZuServicesSetting::CrashSightAppIDForAndroid));
  kit.EnableExceptionHandler();
  s_logger().Info("CrashSightComponent Initialize finish.");
}

void CrashSightComponent::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

void CrashSightComponent::SetUserID(const std::string& uid) {
  s_logger().Info("CrashSightComponent SetUserID. uid = " + uid);
  // Returning here leaves both the kit's current user and the stored one as they were.
  if (uid.empty()) return;
  crash::CrashReport().SetUserId(uid);
  engine::Preferences::SetString(CrashSightUserIDKey, uid);
}

void CrashSightComponent::TestJavaCrash() {
  crash::CrashReport().TestJavaCrash();
}

}  // namespace ZuFramework
