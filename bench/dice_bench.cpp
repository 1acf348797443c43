// One dice roll as the frame that asks for it pays it: RollDice of two dice
// in the ready-made dice scene (throws, a pose recorded per die per step,
// floor touches, the top axes), to rest and to the 500-step cut-off, beside
// the same engine world thrown the same way and stepped directly with
// Physics::Simulate for the same number of steps. Milliseconds per roll.
#include <benchmark/benchmark.h>

#include <memory>

#include "di/type_registry.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/register.h"
#include "engine/rigidbody.h"
#include "scene/dice_scene_content.h"
#include "scene/dice_scene_controller.h"
#include "scene/register.h"

namespace {

using ZuFramework::DiceSceneController;

struct DiceWorld {
  explicit DiceWorld(bool toCutOff) {
    engine::RegisterTypes(registry);
    ZuFramework::Scene::RegisterTypes(registry);
    engine = std::make_unique<engine::Engine>(
        engine::EngineOptions().WithVirtualClock(true).WithFps(50).WithTypeRegistry(&registry));
    controller = ZuFramework::DiceSceneContent::BuildDiceScene();
    engine->Tick();
    // The second die waits past the 10 simulated seconds: the roll runs to the cut-off.
    if (toCutOff) controller->_spawnPoints[1]->delay = 20;
  }
  float Roll() {
    const float seconds = controller->RollDice({3, 4}, false, nullptr, nullptr, false, false, 0);
    controller->CancelInvoke();  // no frames run here, so the replay starts would pile up
    return seconds;
  }
  // The roll's set-up and throws by hand, then the bare steps.
  void StepDirectly(int steps) {
    controller->ResetDiceState();
    for (std::size_t k = 0; k < controller->_diceControllerList.size(); ++k) {
      ZuFramework::DiceController& die = *controller->_diceControllerList[k];
      ZuFramework::DiceSpawnPoint& point = *controller->_spawnPoints[k];
      die.SetColliderEnable(true);
      die.rig->SetVelocity({});
      if (point.delay > 0) continue;
      die.rig->AddForce(point.transform()->forward().normalized() * point.throwForce);
      die.rig->SetAngularVelocity(point.angular.normalized() * point.angularForce);
    }
    for (int i = 0; i < steps; ++i) engine::Physics::Simulate(0.02f);
  }

  di::TypeRegistry registry;
  std::unique_ptr<engine::Engine> engine;
  DiceSceneController* controller = nullptr;
};

int StepsOfOneRoll(DiceWorld& world) {
  world.Roll();
  int steps = 0;
  for (const auto& frame : world.controller->_dicePhysicAnims[0].frames)
    steps += dynamic_cast<const ZuFramework::DicePhysicAnimFrameTransform*>(frame.get()) != nullptr;
  return steps;
}

void BM_RollDice(benchmark::State& state) {
  DiceWorld world(state.range(0) != 0);
  const int steps = StepsOfOneRoll(world);
  for (auto _ : state) benchmark::DoNotOptimize(world.Roll());
  state.counters["steps"] = steps;
}
BENCHMARK(BM_RollDice)->Arg(0)->Arg(1)->ArgName("cutOff")->Unit(benchmark::kMillisecond);

void BM_StepTheSameWorldDirectly(benchmark::State& state) {
  DiceWorld world(state.range(0) != 0);
  const int steps = StepsOfOneRoll(world);
  for (auto _ : state) world.StepDirectly(steps);
  state.counters["steps"] = steps;
}
BENCHMARK(BM_StepTheSameWorldDirectly)->Arg(0)->Arg(1)->ArgName("cutOff")->Unit(benchmark::kMillisecond);

}  // namespace
