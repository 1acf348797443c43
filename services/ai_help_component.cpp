/*
 * Waking publishes the component as the current instance and starts the support kit with the three
 * settings read at construction. After that, player data and screen requests go straight to the
 * kit, and the start flag is the only state that changes here. The kit's answer lands in a static
 * function that touches no member, so it neither alters that flag nor needs a living component.
 */
#include "services/ai_help_component.h"

#include <cstdio>

#include "kits/support/customer_support.h"
#include "services/zu_services_setting.h"

namespace ZuFramework {

namespace support = kits::support;

AIHelpComponent::AIHelpComponent()
    : appKey(ZuServicesSetting::ValueOf(&ZuServicesSetting::appKey)),
      domain(ZuServicesSetting::ValueOf(&ZuServicesSetting::domain)),
      appId(ZuServicesSetting::ValueOf(&ZuServicesSetting::appId)) {}

IZuLogger& AIHelpComponent::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("AIHelpComponent");
  return *logger;
}

void AIHelpComponent::Awake() {
  s_instance = this;
  Initialize();
}

void AIHelpComponent::OnDestroy() {
  // A newer component may have taken the slot: if A wakes, then B, destroying A must leave
  // Instance() at B.
  if (s_instance == this) s_instance = nullptr;
}

// The callback is a plain function: the kit may answer on any thread, and
// after this component has gone.
void AIHelpComponent::Initialize() {
  if (isInit) return;
  support::ICustomerSupport& kit = support::CustomerSupport();
  kit.EnableLogging(true);
  kit.Init(appKey, domain, appId);
  kit.SetOnInitializedCallback(&AIHelpComponent::OnAIHelpInitializedCallback);
  isInit = true;
}

// Both lines in one write, so answers from two threads never interleave.
void AIHelpComponent::OnAIHelpInitializedCallback(bool isSuccess, const std::string& message) {
  const std::string lines = std::string("AIHelp init isSuccess ") + (isSuccess ? "True" : "False") +
                            "\nAIHelp init message " + message + "\n";
  std::fwrite(lines.data(), 1, lines.size(), stdout);
  // Standard output may be buffered, as when it goes to a file; the flush makes the answer visible
  // at once.
  std::fflush(stdout);
}

void AIHelpComponent::SetPlayerInfo(const std::string& uid, const std::string& uName, const std::string& tags,
                                    const std::string&) {
  support::UserConfig config;
  config.userId = uid;
  config.userName = uName;
  config.userTags = tags;
  config.syncCrmInfo = false;
  support::CustomerSupport().UpdateUserInfo(config);
}

void AIHelpComponent::ShowAIHelp(const std::string& entranceId) {
  support::CustomerSupport().Show(entranceId);
}

}  // namespace ZuFramework
