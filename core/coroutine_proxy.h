// A host for per-frame routines that no component owns: one persistent scene
// object "CoroutineProxy", made on first use and made again if destroyed.
//
//   engine::RoutineHandle h = CoroutineProxy::Start(FlushLater());   // first step runs here
//   CoroutineProxy::Stop(h);
//   CoroutineProxy::StopAll();
//
// Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace ZuFramework {

// The behaviour the routines run on; it has nothing of its own.
class CoroutineBehaviour : public engine::Component {};

class CoroutineProxy {
 public:
  static engine::RoutineHandle Start(engine::Routine routine);
  // An empty or ended handle is ignored.
  static void Stop(const engine::RoutineHandle& routine);
  static void StopAll();

  // The current host, made when missing.
  static CoroutineBehaviour* Host();
  static void ResetForTests() { s_behaviour.Reset(); }

 private:
  static inline engine::Handle<CoroutineBehaviour> s_behaviour;
};

}  // namespace ZuFramework
