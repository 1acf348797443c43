#include "launch/asset_manager.h"

namespace ZuFramework {

void AssetManager::Awake() {
  s_instance = this;
}

void AssetManager::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace ZuFramework
