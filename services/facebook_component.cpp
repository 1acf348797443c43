#include "services/facebook_component.h"

namespace ZuFramework {

void FacebookComponent::Awake() {
  s_instance = this;
  _kitInitialized = true;
}

void FacebookComponent::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace ZuFramework
