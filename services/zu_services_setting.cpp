/*
 * Looks up the settings section and turns a missing context or a standard exception into an empty
 * result.
 */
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

std::string ZuServicesSetting::ValueOf(std::optional<std::string> ZuServicesSetting::*member) {
  auto setting = TryResolve();
  // Callers can't tell a missing section from an unset or empty value.
  return setting ? ((*setting).*member).value_or("") : std::string();
}

}  // namespace ZuFramework
