// PatchManager: content patching against signed manifests, a component of the
// launch table. For now it has what the launch relies on: Instance, set when
// the engine wakes it, and Initialize, the per-frame task that the restart
// runs and waits for (it ends in the frame after it starts).
//
//   engine::RoutineHandle init = PatchManager::Instance()->Initialize();
#pragma once

#include "core/zu_component.h"
#include "engine/routine.h"

namespace ZuFramework {

class PatchManager : public ZuComponent {
 public:
  // The component the engine woke last; null before and once it is destroyed.
  static PatchManager* Instance() { return s_instance; }

  void Awake() override;
  void OnDestroy() override;

  // Runs on this component; ends one frame later.
  engine::RoutineHandle Initialize();
  // Initialisations started so far.
  int initializeCount() const { return initializeCount_; }

  static void ResetForTests() { s_instance = nullptr; }

 private:
  engine::Routine InitializeRoutine();

  int initializeCount_ = 0;
  static inline PatchManager* s_instance = nullptr;
};

}  // namespace ZuFramework
