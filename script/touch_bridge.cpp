#include "script/touch_bridge.h"

namespace ZuFramework {

void TouchBridge::Awake() {
  s_instance = this;
}

void TouchBridge::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace ZuFramework
