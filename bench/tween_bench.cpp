// One engine frame of 10,000 float tweens with mixed eases (ids 1 to 31 in
// turn), beside a plain loop that evaluates the same eases at the same
// fraction and calls the same kind of setter for each value.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "engine/engine.h"
#include "tween/tween.h"

namespace {

constexpr int kCount = 10000;
constexpr float kDuration = 1e6f;  // never ends while measured

tween::Ease EaseOf(int i) {
  return static_cast<tween::Ease>(1 + i % 31);
}

void BM_TweenFrame10000FloatTweens(benchmark::State& state) {
  engine::Engine engine;
  std::vector<float> values(kCount, 0.f);
  for (int i = 0; i < kCount; ++i) {
    float* v = &values[i];
    tween::Tween::To<float>([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, kDuration)
        ->SetEase(EaseOf(i));
  }
  engine.Tick();  // the first update starts them
  for (auto _ : state) engine.Tick();
  benchmark::DoNotOptimize(values.data());
  tween::Tween::ResetForTests();
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_TweenFrame10000FloatTweens);

void BM_PlainLoop10000EasesAndSetters(benchmark::State& state) {
  std::vector<float> values(kCount, 0.f);
  std::vector<std::function<void(float)>> setters;
  std::vector<tween::Ease> eases;
  for (int i = 0; i < kCount; ++i) {
    float* v = &values[i];
    setters.emplace_back([v](float x) { *v = x; });
    eases.push_back(EaseOf(i));
  }
  double time = 0;
  for (auto _ : state) {
    time += 1.0 / 60;
    const double fraction = time / kDuration;
    for (int i = 0; i < kCount; ++i) {
      setters[i](static_cast<float>(0 + 1.0 * tween::EaseValue(eases[i], fraction)));
    }
  }
  benchmark::DoNotOptimize(values.data());
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainLoop10000EasesAndSetters);

}  // namespace
