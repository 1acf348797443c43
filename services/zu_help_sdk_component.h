// ZuHelpSdkComponent: the scripts' door to the in-game help centre, a
// component of the launch table. Every call goes to the help centre's facade
// (ZuHelp::ZuHelpSupport); the component holds nothing else.
//
//   ZuHelpSdkComponent* help = ZuHelpSdkComponent::Instance();   // set when the engine wakes it
//   help->Initialize("1", "en", "game01", "android");
//   help->ShowFAQ("10001", "Ann", "");
#pragma once

#include <optional>
#include <string>

#include "core/zu_component.h"

namespace ZuFramework {

class ZuHelpSdkComponent : public ZuComponent {
 public:
  // The component the engine woke last; null before and once it is destroyed.
  static ZuHelpSdkComponent* Instance() { return s_instance; }
  // The class logger, tagged "ZuHelpSdkComponent" with the framework's prefix tag "Zu".
  static IZuLogger& s_logger();

  void Awake() override;
  void OnDestroy() override;

  // The facade's Init with (gameCode, gamePlatform, env, language).
  void Initialize(const std::string& env, const std::string& language, const std::string& gameCode,
                  const std::string& gamePlatform);
  // A missing text is sent empty.
  void ShowFAQ(const std::optional<std::string>& uid, const std::optional<std::string>& userName,
               const std::optional<std::string>& avator);
  void UpdateSDKLanguage(const std::string& language);
  bool IsZuHelpShowing();

  static void ResetForTests() { s_instance = nullptr; }

 private:
  static inline ZuHelpSdkComponent* s_instance = nullptr;
};

}  // namespace ZuFramework
