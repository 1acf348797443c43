// AdvertisementComponent: rewarded advertising, a component of the launch table. When woken it initialises
// the mediation kit with the age-restricted-user, do-not-sell and user-consent flags false.
//
//   AdvertisementComponent* component = AdvertisementComponent::Instance();   // set when the engine wakes it
#pragma once

#include "core/zu_component.h"

namespace ZuFramework {

class AdvertisementComponent : public ZuComponent {
 public:
  // The component the engine woke last; null before and once it is destroyed.
  static AdvertisementComponent* Instance() { return s_instance; }

  void Awake() override;
  void OnDestroy() override;
  // The kit was initialised (a local stand-in until the kit layer exists).
  bool kitInitialized() const { return _kitInitialized; }
  bool ageRestrictedUser() const { return _ageRestrictedUser; }
  bool doNotSell() const { return _doNotSell; }
  bool userConsent() const { return _userConsent; }

  static void ResetForTests() { s_instance = nullptr; }

 private:
  bool _kitInitialized = false;
  bool _ageRestrictedUser = true;
  bool _doNotSell = true;
  bool _userConsent = true;
  static inline AdvertisementComponent* s_instance = nullptr;
};

}  // namespace ZuFramework
