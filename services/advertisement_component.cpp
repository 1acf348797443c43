#include "services/advertisement_component.h"

namespace ZuFramework {

void AdvertisementComponent::Awake() {
  s_instance = this;
  _kitInitialized = true;
  _ageRestrictedUser = false;
  _doNotSell = false;
  _userConsent = false;
}

void AdvertisementComponent::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace ZuFramework
