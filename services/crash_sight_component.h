// CrashSightComponent: crash reports through the crash-report kit, set up on
// the component's first frame (debug mode outside release builds, language,
// version, the reported user, automatic reports of error lines). The scripts
// change the reported user, which is kept for the next runs.
//
//   ZuFramework.CrashSightComponent.Instance:SetUserID("42")
#pragma once

#include <string>

#include "core/zu_component.h"

namespace ZuFramework {

class CrashSightComponent : public ZuComponent {
 public:
  // The engine preference holding the reported user id.
  static constexpr const char* CrashSightUserIDKey = "CrashSight.UserID";

  // The component the engine woke last; null before and once it is destroyed.
  static CrashSightComponent* Instance() { return s_instance; }
  // The class logger, tagged "CrashSightComponent" with the framework's prefix tag "Zu".
  static IZuLogger& s_logger();

  void Awake() override;
  // Sets the kit up (the settings' Android id and address).
  void Start() override;
  void OnDestroy() override;

  // The script members. An empty uid is only logged; otherwise the kit
  // reports it at once and the preference keeps it for the next starts.
  void SetUserID(const std::string& uid);
  // The kit raises a crash on its native side, to check the report pipeline.
  void TestJavaCrash();

  static void ResetForTests() { s_instance = nullptr; }

 private:
  static inline CrashSightComponent* s_instance = nullptr;
};

}  // namespace ZuFramework
