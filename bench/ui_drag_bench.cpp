// One engine frame over a paged scroll view (a 400-pixel viewport over ten
// pages of ten images each) while a pointer drags it back and forth: the
// event system's raycast, the drag events, the scroll view following the
// pointer and the page view's visibility update. The reference is the same
// frame with the pointer held still (raycast and routing, no drag). Both run
// in the same program; the ratio is the cost a drag adds to a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scroll_snap.h"

namespace {

engine::GameObject* Element(const std::string& name, engine::Rect r, engine::GameObject* parent) {
  engine::GameObject* object = engine::GameObject::Create(name);
  object->transform()->SetParent(parent->transform(), false);
  auto* rt = ui::RectTransform::GetOrAdd(object);
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({0, 0});
  rt->SetPivot({0, 0});
  rt->SetSizeDelta(r.size());
  rt->SetAnchoredPosition(r.position());
  return object;
}

struct PagedScene {
  PagedScene() {
    engine::Screen::SetResolution(1000, 1000);
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<ui::Canvas>();
    canvas->AddComponent<ui::GraphicRaycaster>();
    engine::GameObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
    engine::GameObject* view = Element("view", {100, 100, 400, 300}, canvas);
    view->AddComponent<ui::Image>();
    auto* content = ui::RectTransform::Of(Element("content", {0, 0, 0, 300}, view));
    for (int p = 0; p < 10; ++p) {
      engine::GameObject* page = Element("page", {0, 0, 400, 300}, content->gameObject());
      for (int i = 0; i < 10; ++i) Element("item", {40.0f * i, 10, 30, 30}, page)->AddComponent<ui::Image>();
    }
    auto* scroll = view->AddComponent<ui::ScrollRect>();
    scroll->SetContent(content);
    scroll->SetVertical(false);
    auto* snap = view->AddComponent<ui::ScrollSnap>();
    snap->SetMaskArea(ui::RectTransform::Of(view));
    engine.Tick();
    engine::Input::PressPointer(0, {300, 250});
    engine.Tick();
  }
  ~PagedScene() { engine::Screen::ResetForTests(); }
  engine::Engine engine;
};

void BM_FrameDraggingPagedScrollView(benchmark::State& state) {
  PagedScene scene;
  int step = 0;
  for (auto _ : state) {
    // Back and forth over two pages, so the content keeps moving.
    float x = 300 - static_cast<float>(step % 40 < 20 ? step % 40 : 40 - step % 40) * 20;
    ++step;
    engine::Input::MovePointer(0, {x, 250});
    scene.engine.Tick();
  }
}
BENCHMARK(BM_FrameDraggingPagedScrollView);

void BM_FrameHoldingPointerStill(benchmark::State& state) {
  PagedScene scene;
  for (auto _ : state) scene.engine.Tick();
}
BENCHMARK(BM_FrameHoldingPointerStill);

}  // namespace

