// A recycling virtual list of 100,000 items (two templates, real LuaJIT
// callbacks) in a 400 x 600 viewport, on the virtual clock at 60 frames a
// second. One iteration is 2,000 frames that scroll it from the top to the
// bottom; the reference is the same 2,000 frames with the list idle. Both run
// in the same program; "per_frame" is the time of one frame, and the live and
// queued object counts are the largest seen (they stay bounded).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/lua/register.h"
#include "engine/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/lua/register.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "lua/lua_state.h"
#include "lua/stack.h"
#include "ui/register.h"
#include "ui/virtual_list.h"

namespace {

using engine::GameObject;
using ZuFramework::UIKit::VirtualList;

constexpr int kItems = 100000;
constexpr int kFrames = 2000;

GameObject* Element(const std::string& name, engine::Rect r, GameObject* parent) {
  GameObject* object = GameObject::Create(name);
  object->transform()->SetParent(parent->transform(), false);
  auto* rt = ui::RectTransform::GetOrAdd(object);
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({0, 0});
  rt->SetPivot({0, 0});
  rt->SetSizeDelta(r.size());
  rt->SetAnchoredPosition(r.position());
  return object;
}

struct ListScene {
  ListScene() {
    engine::Screen::SetResolution(1000, 2000);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<ui::Canvas>();
    GameObject* scroll = Element("scroll", {100, 100, 400, 600}, canvas);
    scrollRect = scroll->AddComponent<ui::ScrollRect>();
    GameObject* view = Element("viewport", {0, 0, 400, 600}, scroll);
    GameObject* contentObject = GameObject::Create("content");
    contentObject->transform()->SetParent(view->transform(), false);
    auto* content = ui::RectTransform::GetOrAdd(contentObject);
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0, 1});
    content->SetSizeDelta({0, 0});
    auto* group = contentObject->AddComponent<ui::VerticalLayoutGroup>();
    group->SetSpacing(4);
    group->SetChildForceExpandHeight(false);
    contentObject->AddComponent<ui::ContentSizeFitter>()->SetVerticalFit(
        ui::ContentSizeFitter::FitMode::PreferredSize);
    scrollRect->SetContent(content);
    scrollRect->SetViewport(ui::RectTransform::Of(view));
    scrollRect->SetHorizontal(false);
    GameObject* small = Element("small", {0, 0, 400, 50}, scroll);
    GameObject* big = Element("big", {0, 0, 400, 120}, scroll);
    for (GameObject* t : {small, big}) {
      t->AddComponent<ui::Image>();
      t->SetActive(false);
    }
    list = scroll->AddComponent<VirtualList>();
    list->SetItemPrefabs(std::vector<GameObject*>{small, big});
    engine::RegisterLuaApi(state);
    ui::RegisterLuaApi(state);
    ZuFramework::UIKit::RegisterLuaApi(state);
    lua::Push(state.L(), list);  // Stack: list
    state.SetGlobalFromTop("list");
    state.DoString(R"(
      list:RegOnInitializeItem(function(item) return { shown = 0 } end)
      list:RegOnRequestItem(function(item) item.luaTarget.shown = item.luaTarget.shown + 1 end)
      list:RegOnReleaseItem(function(item) end)
      list:RegOnDestroyItem(function(item) end)
      list:RegGetItemPrefabIndex(function(index) return index % 3 == 0 and 1 or 0 end)
      list:Rebuild()" +
                   std::to_string(kItems) + ")");
    engine.Tick();
  }
  ~ListScene() {
    engine::DestroyImmediate(list->gameObject());
    state.Dispose();
    engine::Screen::ResetForTests();
  }
  void Record() {
    live = std::max(live, static_cast<int>(list->liveIndices().size()));
    queued = std::max(queued, list->queuedCount());
  }

  engine::Engine engine;
  lua::LuaState state;
  ui::ScrollRect* scrollRect = nullptr;
  VirtualList* list = nullptr;
  int live = 0, queued = 0;
};

void Report(benchmark::State& state, const ListScene& scene) {
  state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["live"] = scene.live;
  state.counters["queued"] = scene.queued;
}

void BM_ScrollTopToBottom(benchmark::State& state) {
  ListScene scene;
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) {
      scene.scrollRect->SetVerticalNormalizedPosition(1 - static_cast<float>(frame) / (kFrames - 1));
      scene.engine.Tick();
      scene.Record();
    }
  }
  Report(state, scene);
}
BENCHMARK(BM_ScrollTopToBottom)->Unit(benchmark::kMillisecond);

void BM_IdleFrames(benchmark::State& state) {
  ListScene scene;
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) {
      scene.engine.Tick();
      scene.Record();
    }
  }
  Report(state, scene);
}
BENCHMARK(BM_IdleFrames)->Unit(benchmark::kMillisecond);

}  // namespace
