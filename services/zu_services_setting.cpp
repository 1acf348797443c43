#include "services/zu_services_setting.h"

#include "core/zu_context.h"

namespace ZuFramework {

std::shared_ptr<ZuServicesSetting> ZuServicesSetting::TryResolve() {
  if (ZuContext::Instance() == nullptr) return nullptr;
  try {
    return ZuContext::Resolve<ZuServicesSetting>();
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace ZuFramework
