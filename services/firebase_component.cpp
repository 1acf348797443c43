#include "services/firebase_component.h"

namespace ZuFramework {

void FirebaseComponent::Awake() {
  s_instance = this;
  _kitInitialized = true;
}

void FirebaseComponent::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace ZuFramework
