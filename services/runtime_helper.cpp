/*
 * Turns the device's stored choice or the build's own setting into one environment name, then
 * selects service hosts by it. The first EnvironmentName call runs the resolution, and the result
 * stays in a static string that later calls return. The predicates compare that string,
 * CurrentDeployment reduces it to three values, and BaseUrl and GetReportHost map those to
 * settings. SetEnvironment writes only to the store, so a name already resolved stays as it is.
 */
#include "services/runtime_helper.h"

#include "core/game_settings.h"
#include "core/zu_player_prefs.h"
#include "engine/preferences.h"
#include "services/zu_services_setting.h"
#include "tasks/main_thread_check.h"

namespace Zuvanti::Pgame {

using ZuFramework::GameSettings;
using ZuFramework::ZuServicesSetting;

std::string RuntimeHelper::EnvironmentName() {
  ZU_DCHECK_MAIN_THREAD();
  if (_environmentName.empty()) InitEnvironmentName();
  return _environmentName;
}

void RuntimeHelper::InitEnvironmentName() {
  ZU_DCHECK_MAIN_THREAD();
  // The check has to precede the read below: a changed build environment wipes the store, the
  // device's choice included. In the other order, a choice made under the former environment would
  // be used once more.
  CheckBuildInEnvironment();
  _environmentName = engine::Preferences::GetString(CustomEnvironmentKey);
  if (!_environmentName.empty()) return;
  if (GameSettings::IsRelease())
    _environmentName = "Release";
  else if (GameSettings::IsBeta())
    _environmentName = "Beta";
  else
    _environmentName = "Test";
}

void RuntimeHelper::CheckBuildInEnvironment() {
  ZU_DCHECK_MAIN_THREAD();
  const std::string seen = engine::Preferences::GetString(BuildInEnvironmentKey);
  const std::string builtIn = GameSettings::Instance()->environmentName();
  if (seen == builtIn) return;
  // With no environment recorded yet there is nothing to compare with, so the value is stored
  // without a wipe and the existing preferences survive.
  if (seen.empty()) {
    engine::Preferences::SetString(BuildInEnvironmentKey, builtIn);
    return;
  }
  // The wipe may have removed a stored override of the build's name.
  WipeAndStore(BuildInEnvironmentKey, GameSettings::Instance()->environmentName());
}

bool RuntimeHelper::IsReleaseEnvironment() {
  return EnvironmentName() == "Release";
}

bool RuntimeHelper::IsPreEnvironment() {
  return EnvironmentName() == "Beta";
}

bool RuntimeHelper::IsTestEnvironment() {
  return EnvironmentName() == "Test";
}

void RuntimeHelper::SetEnvironment(const std::string& environmentName) {
  ZU_DCHECK_MAIN_THREAD();
  WipeAndStore(CustomEnvironmentKey, environmentName);
}

void RuntimeHelper::SetEnvironment_Release() {
  SetEnvironment("Release");
}

void RuntimeHelper::SetEnvironment_Pre() {
  SetEnvironment("Beta");
}

void RuntimeHelper::SetEnvironment_Test() {
  SetEnvironment("Test");
}

std::string RuntimeHelper::GetWoxServerCgi() {
  return BaseUrl(CurrentDeployment()) + "/wls/api/v1/";
}

std::string RuntimeHelper::GetQrvServerCgi() {
  return BaseUrl(CurrentDeployment()) + "/qrv/api/v1/";
}

std::string RuntimeHelper::GetLogServerCgi() {
  // The log address knows two hosts only: under "Beta" GetWoxServerCgi uses the Pre host, while
  // this one uses the Test host.
  return BaseUrl(IsReleaseEnvironment() ? Deployment::Production : Deployment::Test) + "/logsrv/api";
}

std::string RuntimeHelper::GetAdjustEnvironment() {
  return IsReleaseEnvironment() ? "Production" : "Sandbox";
}

std::string RuntimeHelper::GetReportHost() {
  switch (CurrentDeployment()) {
    case Deployment::Production:
      return ZuServicesSetting::ValueOf(&ZuServicesSetting::ReportHostPro);
    case Deployment::Pre:
      return ZuServicesSetting::ValueOf(&ZuServicesSetting::ReportHostPre);
    case Deployment::Test:
      break;
  }
  return ZuServicesSetting::ValueOf(&ZuServicesSetting::ReportHostTest);
}

RuntimeHelper::Deployment RuntimeHelper::CurrentDeployment() {
  if (IsReleaseEnvironment()) return Deployment::Production;
  if (IsPreEnvironment()) return Deployment::Pre;
  // Names outside the three end here too. After SetEnvironment("Staging") and a restart,
  // IsTestEnvironment is false, yet the endpoints are the test ones.
  return Deployment::Test;
}

std::string RuntimeHelper::BaseUrl(Deployment deployment) {
  switch (deployment) {
    case Deployment::Production:
      return "https://" + ZuServicesSetting::ValueOf(&ZuServicesSetting::ServiceHostPro);
    case Deployment::Pre:
      return "https://" + ZuServicesSetting::ValueOf(&ZuServicesSetting::ServiceHostPre);
    case Deployment::Test:
      break;
  }
  return "https://" + ZuServicesSetting::ValueOf(&ZuServicesSetting::ServiceHostTest);
}

void RuntimeHelper::WipeAndStore(const char* key, const std::string& value) {
  // The delete comes first, or it would take the new value with it.
  ZuFramework::ZuPlayerPrefs::DeleteAll();
  engine::Preferences::SetString(key, value);
  engine::Preferences::Save();
}

}  // namespace Zuvanti::Pgame
