#include "script/asset_bundle_setting.h"

#include "core/zu_context.h"

namespace ZuFramework {

std::shared_ptr<AssetBundleSetting> AssetBundleSetting::Instance() {
  if (!s_instance) s_instance = ZuContext::Resolve<AssetBundleSetting>();
  return s_instance;
}

void AssetBundleSetting::ResetForTests() {
  s_instance.reset();
}

void AssetBundleSetting::PostDeserialize() {
  frameworkLuaPath = ZuSettings::ProcessPathPlaceHolder(frameworkLuaPath);
  luaBindingPath = ZuSettings::ProcessPathPlaceHolder(luaBindingPath);
}

}  // namespace ZuFramework
