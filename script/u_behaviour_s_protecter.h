// UBehaviourSProtecter: the per-game sweeper of UBehaviourS components that
// handed out their Lua instance before the engine woke them. Every 30 s of
// game time it releases the instance of those destroyed without waking and
// forgets those that woke.
//
//   UBehaviourSProtecter::SetHostObject(launchObject);    // the launch does this when it wakes
//   UBehaviourSProtecter::getInstance()->registerLeaker(behaviour);
//
// The protector lives on the host object (the persistent launch object); when
// no host object is set it makes a persistent object of its own name. Main
// thread only.
#pragma once

#include <memory>
#include <vector>

#include "core/zu_logger.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace ZuFramework {

class UBehaviourS;
struct UBehaviourLuaSide;

class UBehaviourSProtecter : public engine::Component {
 public:
  static constexpr double kSweepSeconds = 30;

  struct Leaker {
    engine::Handle<UBehaviourS> component;
    std::shared_ptr<UBehaviourLuaSide> lua;  // kept so the sweep can release it
  };

  // The object the protector is added to (ZuLaunchManager's, set at its wake).
  static void SetHostObject(engine::GameObject* host);
  static UBehaviourSProtecter* getInstance();
  static UBehaviourSProtecter* instance() { return s_instance.Get(); }

  void registerLeaker(UBehaviourS* component);
  void removeLeaker(UBehaviourS* component);
  const std::vector<Leaker>& leakersList() const { return leakersList_; }
  // One pass over the list, last entry first.
  void Sweep();

  void Awake() override;
  void OnDestroy() override;

  static void ResetForTests();
  static IZuLogger& s_logger();

 private:
  engine::Routine SweepLoop();

  static inline engine::Handle<UBehaviourSProtecter> s_instance;
  static inline engine::Handle<engine::GameObject> s_host;
  std::vector<Leaker> leakersList_;
};

}  // namespace ZuFramework
