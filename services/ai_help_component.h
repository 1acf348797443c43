// AIHelpComponent: customer support through the support kit. Its wake starts
// the kit with the publisher's key, domain and application id from the
// services' settings; the scripts pass the player's identity and open the
// support screens.
//
//   local help = ZuFramework.AIHelpComponent.Instance
//   help:SetPlayerInfo("42", "Ann", "vip", "{}")
//   help:ShowAIHelp("E001")
#pragma once

#include <string>

#include "core/zu_component.h"

namespace ZuFramework {

class AIHelpComponent : public ZuComponent {
 public:
  // Reads appKey, domain and appId from the services' settings section.
  AIHelpComponent();

  // The component the engine woke last; null before and once it is destroyed.
  static AIHelpComponent* Instance() { return s_instance; }
  // The class logger, tagged "AIHelpComponent" with the framework's prefix tag "Zu".
  static IZuLogger& s_logger();

  void Awake() override;
  void OnDestroy() override;

  // Starts the kit once; later calls do nothing. isInit tells that the start
  // was asked for, not that it succeeded.
  void Initialize();

  // The script members.
  bool GetIsIntSucc() const { return isInit; }
  // The kit's answer to the start: two lines on standard output. Any thread.
  static void OnAIHelpInitializedCallback(bool isSuccess, const std::string& message);
  // The player for the support staff (CRM synchronisation off); json is not used.
  void SetPlayerInfo(const std::string& uid, const std::string& uName, const std::string& tags,
                     const std::string& json);
  void ShowAIHelp(const std::string& entranceId);

  static void ResetForTests() { s_instance = nullptr; }

 private:
  bool isInit = false;
  // Secrets: never logged.
  const std::string appKey;
  const std::string domain;
  const std::string appId;

  static inline AIHelpComponent* s_instance = nullptr;
};

}  // namespace ZuFramework
