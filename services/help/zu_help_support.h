// ZuHelpSupport: the help centre's static facade; every call goes to the
// shared ZuHelpCore. Main thread only.
//
//   ZuHelp::ZuHelpSupport::Init("game01", "android", "3");   // the device's language
//   ZuHelp::ZuHelpSupport::ShowFAQ("10001");
//   if (ZuHelp::ZuHelpSupport::IsZuHelpShowing()) ZuHelp::ZuHelpSupport::CloseFAQ();
#pragma once

#include <optional>
#include <string>

namespace ZuHelp {

class ZuHelpSupport {
 public:
  static void Init(const std::string& gameCode, const std::string& gamePlatform, const std::string& env,
                   const std::string& language);
  // The language is the device's system language as the engine names it.
  static void Init(const std::string& gameCode, const std::string& gamePlatform, const std::string& env);
  static std::string GetFAQUrl(const std::optional<std::string>& uid,
                               const std::optional<std::string>& userName,
                               const std::optional<std::string>& avator);
  static void ShowFAQ(const std::optional<std::string>& uid, const std::optional<std::string>& userName,
                      const std::optional<std::string>& avator);
  static void ShowFAQ(const std::optional<std::string>& uid);
  static void ShowFAQ(const std::optional<std::string>& uid, const std::optional<std::string>& userName);
  static void UpdateSDKLanguage(const std::string& language);
  static std::string GetSDKVersion();
  static bool IsZuHelpShowing();
  static void CloseFAQ();
};

}  // namespace ZuHelp
