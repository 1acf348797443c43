#include "launch/patch_manager.h"

namespace ZuFramework {

void PatchManager::Awake() {
  s_instance = this;
}

void PatchManager::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

engine::RoutineHandle PatchManager::Initialize() {
  ++initializeCount_;
  return StartRoutine(InitializeRoutine());
}

engine::Routine PatchManager::InitializeRoutine() {
  co_await engine::NextFrame{};
}

}  // namespace ZuFramework
