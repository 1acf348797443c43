// AndroidBackDispatcher: calls the Lua global "onAndroidBackTouched" when the
// Android back button goes down (it reads as the Escape key). A component of
// the launch table; on other platforms, outside the editor, it removes itself
// on its first frame.
//
//   launch->AddComponent<AndroidBackDispatcher>();
//   engine::Input::PressBackKey();      // next frame: onAndroidBackTouched()
//
// The global is called through LuaManager.CallFunction: a missing one is no
// call; an error inside it goes on to the engine. Main thread only.
#pragma once

#include "core/zu_component.h"

namespace ZuFramework {

class AndroidBackDispatcher : public ZuComponent {
 public:
  // The component the engine woke last; null before and once it is destroyed.
  static AndroidBackDispatcher* Instance() { return s_instance; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void ResetForTests() { s_instance = nullptr; }

 private:
  static inline AndroidBackDispatcher* s_instance = nullptr;
};

}  // namespace ZuFramework
