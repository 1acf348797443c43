// Setting a 2,000-code-point text with 20 image tags on a RichText (parsing,
// the tags' objects and one mesh rebuild) beside setting the same displayed
// text on a plain UI text and rebuilding it (the reference). Two texts take
// turns so that every set is a change; the frame that destroys the old
// objects runs outside the timing. Compare RichTextSet to PlainTextSet.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/texture2d.h"
#include "script/object_holder.h"
#include "ui/rich_text.h"

namespace {

// 20 tags, each after a run of words, 2,000 code points in all.
std::string TaggedText(char tail) {
  const std::string tag = "<image id=coin asset=coin scale=2 />";
  std::string s;
  for (int i = 0; i < 20; ++i) {
    std::string words;
    while (words.size() < 100 - tag.size())
      words += (words.size() % 7 == 6) ? ' ' : static_cast<char>('a' + i);
    s += words + tag;
  }
  return s + tail;
}

engine::GameObject* NewLabel() {
  engine::GameObject* o = engine::GameObject::Create("Label");
  ui::RectTransform::GetOrAdd(o)->SetSizeDelta({1000, 2000});
  return o;
}

// A rich text at size 40 with a 30-unit sprite named "coin" on its holder.
ZuFramework::RichText* NewRichText() {
  engine::GameObject* o = NewLabel();
  auto* holder = o->AddComponent<ZuFramework::AssetHolder>();
  holder->_keys = {"coin"};
  holder->_objects = {ZuFramework::ObjectRef(
      ui::Sprite::Create(std::make_shared<ui::Texture2D>(30, 30), {0, 0, 30, 30}, {0.5f, 0.5f}))};
  auto* rich = o->AddComponent<ZuFramework::RichText>();
  rich->SetFontSize(40);
  return rich;
}

void RichTextSet(benchmark::State& state) {
  engine::Engine engine;
  ZuFramework::RichText* rich = NewRichText();
  const std::string texts[2] = {TaggedText('.'), TaggedText('!')};
  int turn = 0;
  for (auto _ : state) {
    rich->SetText(texts[turn ^= 1]);
    rich->ui::Graphic::Rebuild();  // the mesh, as the canvas step would
    benchmark::DoNotOptimize(rich->mesh().vertices.data());
    state.PauseTiming();
    engine.Tick();
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(rich->nodes().size());
}

void PlainTextSet(benchmark::State& state) {
  engine::Engine engine;
  ZuFramework::RichText* reference = NewRichText();
  auto* plain = NewLabel()->AddComponent<ui::Text>();
  plain->SetFontSize(40);
  // The displayed texts the rich text makes.
  std::string shown[2];
  reference->SetText(TaggedText('.'));
  shown[0] = reference->text();
  reference->SetText(TaggedText('!'));
  shown[1] = reference->text();
  int turn = 0;
  for (auto _ : state) {
    plain->SetText(shown[turn ^= 1]);
    plain->Rebuild();
    benchmark::DoNotOptimize(plain->mesh().vertices.data());
    state.PauseTiming();
    engine.Tick();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(RichTextSet);
BENCHMARK(PlainTextSet);
BENCHMARK_MAIN();
