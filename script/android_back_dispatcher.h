// AndroidBackDispatcher: the back-key bridge to Lua, a component of the launch table. For now it has
// what the launch relies on: Instance, set when the engine wakes it.
//
//   AndroidBackDispatcher* bridge = AndroidBackDispatcher::Instance();
#pragma once

#include "core/zu_component.h"

namespace ZuFramework {

class AndroidBackDispatcher : public ZuComponent {
 public:
  // The component the engine woke last; null before and once it is destroyed.
  static AndroidBackDispatcher* Instance() { return s_instance; }

  void Awake() override;
  void OnDestroy() override;

  static void ResetForTests() { s_instance = nullptr; }

 private:
  static inline AndroidBackDispatcher* s_instance = nullptr;
};

}  // namespace ZuFramework
