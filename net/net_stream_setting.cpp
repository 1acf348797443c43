#include "net/net_stream_setting.h"

#include "core/zu_context.h"

namespace ZuFramework {

std::shared_ptr<ZuNetStreamSetting> ZuNetStreamSetting::TryResolve() {
  if (ZuContext::Instance() == nullptr) return nullptr;
  try {
    return ZuContext::Resolve<ZuNetStreamSetting>();
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace ZuFramework
