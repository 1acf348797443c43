#include "script/event_trigger_manager.h"

namespace ZuFramework {

void EventTriggerManager::Awake() {
  s_instance = this;
}

void EventTriggerManager::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace ZuFramework
