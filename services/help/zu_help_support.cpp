/*
 * Forwards static calls to the one shared core and keeps no state of its own. The shorter
 * overloads fill in what the caller left out and go through the full overload, so each operation
 * reaches the core in one place. Any call, even a plain query, makes the core if it does not exist
 * yet; ShowFAQ opens a page only once Init has run.
 */
#include "services/help/zu_help_support.h"

#include "engine/application.h"
#include "services/help/zu_help_core.h"

namespace ZuHelp {

void ZuHelpSupport::Init(const std::string& gameCode, const std::string& gamePlatform, const std::string& env,
                         const std::string& language) {
  ZuHelpCore::getInstance()->Init(gameCode, gamePlatform, env, language);
}

void ZuHelpSupport::Init(const std::string& gameCode, const std::string& gamePlatform,
                         const std::string& env) {
  // Reads the system language once, at this call; a later change on the device reaches the core
  // only through UpdateSDKLanguage or another Init.
  Init(gameCode, gamePlatform, env, std::string(engine::ToString(engine::Application::systemLanguage())));
}

std::string ZuHelpSupport::GetFAQUrl(const std::optional<std::string>& uid,
                                     const std::optional<std::string>& userName,
                                     const std::optional<std::string>& avator) {
  return ZuHelpCore::getInstance()->GetFAQUrl(uid, userName, avator);
}

void ZuHelpSupport::ShowFAQ(const std::optional<std::string>& uid, const std::optional<std::string>& userName,
                            const std::optional<std::string>& avator) {
  ZuHelpCore::getInstance()->ShowFAQ(uid, userName, avator);
}

void ZuHelpSupport::ShowFAQ(const std::optional<std::string>& uid) {
  // Passes empty strings rather than nullopt; the page address sends a missing value empty as
  // well.
  ShowFAQ(uid, std::string(), std::string());
}

void ZuHelpSupport::ShowFAQ(const std::optional<std::string>& uid,
                            const std::optional<std::string>& userName) {
  ShowFAQ(uid, userName, std::string());
}

void ZuHelpSupport::UpdateSDKLanguage(const std::string& language) {
  ZuHelpCore::getInstance()->UpdateSDKLanguage(language);
}

std::string ZuHelpSupport::GetSDKVersion() {
  return ZuHelpCore::getInstance()->GetSDKVersion();
}

bool ZuHelpSupport::IsZuHelpShowing() {
  return ZuHelpCore::getInstance()->IsZuHelpShowing();
}

void ZuHelpSupport::CloseFAQ() {
  ZuHelpCore::getInstance()->CloseFAQ();
}

}  // namespace ZuHelp
