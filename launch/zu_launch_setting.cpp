#include "launch/zu_launch_setting.h"

#include "core/zu_context.h"

namespace ZuFramework {

std::string ZuLaunchSetting::ContentHost() {
  std::string host;
  if (ZuContext::Instance() != nullptr) {
    try {
      if (auto setting = ZuContext::Resolve<ZuLaunchSetting>()) host = setting->contentHost.value_or("");
    } catch (const std::exception&) {
      // No section in the document: the default serves.
    }
  }
  if (host.empty()) host = kDefaultContentHost;
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

}  // namespace ZuFramework
