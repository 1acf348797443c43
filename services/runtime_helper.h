// RuntimeHelper: which server environment ("Test", "Beta", "Release") the
// game runs against, and that environment's service endpoints. The name is
// resolved once per process; a switch wipes every stored preference and
// takes effect at the next start. Hosts come from the "ZuServicesSetting"
// section. Main thread only.
//
//   if (Zuvanti::Pgame::RuntimeHelper::IsReleaseEnvironment()) { ... }
//   std::string cgi = Zuvanti::Pgame::RuntimeHelper::GetWoxServerCgi();  // "https://<host>/wls/api/v1/"
//   Zuvanti::Pgame::RuntimeHelper::SetEnvironment_Test();                 // from the next start on
#pragma once

#include <string>

namespace Zuvanti::Pgame {

class RuntimeHelper {
 public:
  // Preference keys of the engine's store: the built-in environment seen at
  // the last check, and the environment chosen on the device.
  static constexpr const char* BuildInEnvironmentKey = "BuildInEnvironmentKey";
  static constexpr const char* CustomEnvironmentKey = "CustomEnvironmentKey";

  // The effective name; the first read resolves it (InitEnvironmentName).
  static std::string EnvironmentName();
  // Runs the built-in check, then takes the device's choice, else the build's
  // environment ("Release", "Beta", else "Test").
  static void InitEnvironmentName();
  // Records the build's environment; a change since the last start wipes
  // the store first.
  static void CheckBuildInEnvironment();

  static bool IsReleaseEnvironment();
  static bool IsPreEnvironment();
  static bool IsTestEnvironment();

  // Wipes every stored preference, then stores the name as the device's
  // choice and saves the store. The running process keeps its environment.
  static void SetEnvironment(const std::string& environmentName);
  static void SetEnvironment_Release();
  static void SetEnvironment_Pre();
  static void SetEnvironment_Test();

  // "https://" + the environment's service host + "/wls/api/v1/".
  static std::string GetWoxServerCgi();
  // "https://" + the environment's service host + "/qrv/api/v1/".
  static std::string GetQrvServerCgi();
  // The production host's "/logsrv/api" in "Release", else the test host's.
  static std::string GetLogServerCgi();
  // "Production" in "Release", else "Sandbox".
  static std::string GetAdjustEnvironment();
  // The environment's data-report host, a bare host name.
  static std::string GetReportHost();

  // Forgets the resolved name, as a new process starts; for tests.
  static void ResetForTests() { _environmentName.clear(); }

 private:
  // Which of the three values an endpoint takes.
  enum class Deployment { Test, Pre, Production };
  static Deployment CurrentDeployment();
  static std::string BaseUrl(Deployment deployment);
  // Wipes the store (the framework's cache with it), stores value under key
  // and saves, so nothing written before the wipe comes back.
  static void WipeAndStore(const char* key, const std::string& value);

  static inline std::string _environmentName;
};

}  // namespace Zuvanti::Pgame
