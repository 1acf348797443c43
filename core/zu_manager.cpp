#include "core/zu_manager.h"

namespace ZuFramework {

void ZuManager::RestartAllComponents() {
  // Index loop over a copy: a Restart that adds components must not
  // invalidate the walk.
  const auto list = componentList_;
  for (const auto& entry : list) {
    if (ZuComponent* c = entry.Get()) c->Restart();
  }
}

}  // namespace ZuFramework
