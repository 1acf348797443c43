// Rebuilding the mesh of a 200-code-point text: the plain UI text (the
// reference), an ExText with shadow, gradient, bend and outline strength 8,
// and a plain text with Italic. Compare each to Plain for the ratio.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/animation_curve.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/ex_text.h"
#include "ui/italic.h"

namespace {

std::string TwoHundredCodePoints() {
  std::string s;
  for (int i = 0; i < 200; ++i) s += (i % 7 == 6) ? ' ' : static_cast<char>('a' + i % 26);
  return s;
}

template <class T>
T* NewText(engine::Engine&) {
  engine::GameObject* o = engine::GameObject::Create("Label");
  auto* t = o->AddComponent<T>();
  ui::RectTransform::GetOrAdd(o)->SetSizeDelta({2000, 100});
  t->SetFontSize(20);
  t->SetText(TwoHundredCodePoints());
  return t;
}

void Run(benchmark::State& state, ui::Text* text) {
  for (auto _ : state) {
    text->Rebuild();
    benchmark::DoNotOptimize(text->mesh().vertices.data());
  }
  state.counters["vertices"] = static_cast<double>(text->mesh().vertices.size());
}

void Plain(benchmark::State& state) {
  engine::Engine engine;
  Run(state, NewText<ui::Text>(engine));
}

void ExTextAllEffects(benchmark::State& state) {
  engine::Engine engine;
  auto* t = NewText<ZuFramework::ExText>(engine);
  t->shadowEnable = t->gradientEnable = t->bendEnable = t->outlineEnable = true;
  t->outlineStrength = 8;
  t->bendOffset = 10;
  t->bendCurve = std::make_shared<engine::AnimationCurve>(engine::AnimationCurve::EaseInOut(0, 0, 1, 1));
  Run(state, t);
}

void PlainWithItalic(benchmark::State& state) {
  engine::Engine engine;
  auto* t = NewText<ui::Text>(engine);
  t->gameObject()->AddComponent<ZuFramework::Italic>()->SetSlope(4);
  Run(state, t);
}

BENCHMARK(Plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(ExTextAllEffects)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainWithItalic)->Unit(benchmark::kMicrosecond);

}  // namespace
