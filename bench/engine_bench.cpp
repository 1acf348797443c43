// One engine frame with 23 components whose callbacks do nothing (the
// launch object's shape), and posting then draining 10,000 main-thread actions.
#include <benchmark/benchmark.h>

#include "engine/engine.h"

namespace {

struct Idle : engine::Component {};

void BM_FrameWith23IdleComponents(benchmark::State& state) {
  engine::Engine engine;
  auto* launch = engine::GameObject::Create("Launch");
  for (int i = 0; i < 23; ++i) launch->AddComponent<Idle>();
  engine.Tick();  // Start
  for (auto _ : state) {
    engine.Tick();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameWith23IdleComponents);

void BM_PostAndDrain10000Actions(benchmark::State& state) {
  engine::Engine engine;
  std::int64_t ran = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) engine::Engine::Post([&ran] { ++ran; });
    engine.Tick();
  }
  benchmark::DoNotOptimize(ran);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PostAndDrain10000Actions);

}  // namespace
