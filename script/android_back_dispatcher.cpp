#include "script/android_back_dispatcher.h"

namespace ZuFramework {

void AndroidBackDispatcher::Awake() {
  s_instance = this;
}

void AndroidBackDispatcher::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace ZuFramework
