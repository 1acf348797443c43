/*
 * Forwards the scripts' help-centre calls to a static facade and remembers the component that woke
 * last. The forwarding calls don't depend on that pointer.
 */
#include "services/zu_help_sdk_component.h"

#include "services/help/zu_help_support.h"

namespace ZuFramework {

IZuLogger& ZuHelpSdkComponent::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("ZuHelpSdkComponent");
  return *logger;
}

void ZuHelpSdkComponent::Awake() {
  s_instance = this;
}

void ZuHelpSdkComponent::OnDestroy() {
  // Only the current holder clears the pointer: if A wakes, then B, destroying A leaves B
  // reachable.
  if (s_instance == this) s_instance = nullptr;
}

void ZuHelpSdkComponent::Initialize(const std::string& env, const std::string& language,
                                    const std::string& gameCode, const std::string& gamePlatform) {
  // The order changes here: env and language come first in this signature but last in the
  // facade's. All four are strings, so the compiler wouldn't notice a swap.
  ZuHelp::ZuHelpSupport::Init(gameCode, gamePlatform, env, language);
}

void ZuHelpSdkComponent::ShowFAQ(const std::optional<std::string>& uid,
                                 const std::optional<std::string>& userName,
                                 const std::optional<std::string>& avator) {
  ZuHelp::ZuHelpSupport::ShowFAQ(uid, userName, avator);
}

void ZuHelpSdkComponent::UpdateSDKLanguage(const std::string& language) {
  ZuHelp::ZuHelpSupport::UpdateSDKLanguage(language);
}

bool ZuHelpSdkComponent::IsZuHelpShowing() {
  return ZuHelp::ZuHelpSupport::IsZuHelpShowing();
}

}  // namespace ZuFramework
