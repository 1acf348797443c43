#include "core/coroutine_proxy.h"

#include "engine/game_object.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

CoroutineBehaviour* CoroutineProxy::Host() {
  if (!s_behaviour) {
    engine::GameObject* host = engine::GameObject::Create("CoroutineProxy");
    engine::DontDestroyOnLoad(host);
    s_behaviour = host->AddComponent<CoroutineBehaviour>();
  }
  return s_behaviour.Get();
}

engine::RoutineHandle CoroutineProxy::Start(engine::Routine routine) {
  ZU_DCHECK_MAIN_THREAD();
  return Host()->StartRoutine(std::move(routine));
}

void CoroutineProxy::Stop(const engine::RoutineHandle& routine) {
  ZU_DCHECK_MAIN_THREAD();
  if (!routine || !s_behaviour) return;  // nothing started on the current host
  s_behaviour->StopRoutine(routine);
}

void CoroutineProxy::StopAll() {
  ZU_DCHECK_MAIN_THREAD();
  if (s_behaviour) s_behaviour->StopAllRoutines();
}

}  // namespace ZuFramework
