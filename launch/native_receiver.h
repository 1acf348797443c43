// NativeReceiver: gives the platform's native side a persistent object named
// "Native" to address. It has no members of its own.
//
//   engine::GameObject::Create("Native")->AddComponent<NativeReceiver>();   // kept across scenes
#pragma once

#include "core/zu_component.h"

namespace ZuFramework {

class NativeReceiver : public ZuComponent {
 public:
  static constexpr const char* kObjectName = "Native";

  // Makes its scene object persistent.
  void Awake() override;
};

}  // namespace ZuFramework
