// A raycast over a canvas of 1,000 images (a 40 x 25 grid of 20-pixel cells
// under 10 panels), as the event system and the touch library make one per
// pointer each frame, beside the reference: a plain loop over the same 1,000
// screen rectangles, prepared in an array, testing the point back to front.
// Both run in the same program.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/engine.h"
#include "engine/rect.h"
#include "engine/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace {

constexpr int kColumns = 40, kRows = 25, kCell = 20;

engine::Rect Cell(int i) {
  return {static_cast<float>((i % kColumns) * kCell), static_cast<float>((i / kColumns) * kCell),
          static_cast<float>(kCell), static_cast<float>(kCell)};
}

void Place(engine::GameObject* object, engine::Rect r) {
  auto* rt = ui::RectTransform::GetOrAdd(object);
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({0, 0});
  rt->SetPivot({0, 0});
  rt->SetSizeDelta(r.size());
  rt->SetAnchoredPosition(r.position());
}

void BM_RaycastOverAThousandImages(benchmark::State& state) {
  engine::Engine engine;
  engine::Screen::SetResolution(kColumns * kCell, kRows * kCell);
  engine::GameObject* canvas = engine::GameObject::Create("Canvas");
  canvas->AddComponent<ui::Canvas>();
  canvas->AddComponent<ui::GraphicRaycaster>();
  std::vector<engine::GameObject*> panels;
  for (int p = 0; p < 10; ++p) {
    engine::GameObject* panel = engine::GameObject::Create("panel");
    panel->transform()->SetParent(canvas->transform(), false);
    Place(panel, {0, 0, kColumns * kCell, kRows * kCell});
    panels.push_back(panel);
  }
  for (int i = 0; i < kColumns * kRows; ++i) {
    engine::GameObject* image = engine::GameObject::Create("image");
    image->transform()->SetParent(panels[static_cast<std::size_t>(i % 10)]->transform(), false);
    Place(image, Cell(i));
    image->AddComponent<ui::Image>();
  }
  engine::Vector2 at{kColumns * kCell / 2 + 5, kRows * kCell / 2 + 5};
  for (auto _ : state) {
    auto hits = ui::GraphicRaycaster::RaycastAll(at);
    benchmark::DoNotOptimize(hits.data());
  }
  engine::Screen::ResetForTests();
}
BENCHMARK(BM_RaycastOverAThousandImages);

void BM_ReferencePlainRectLoop(benchmark::State& state) {
  std::vector<engine::Rect> rects;
  for (int i = 0; i < kColumns * kRows; ++i) rects.push_back(Cell(i));
  engine::Vector2 at{kColumns * kCell / 2 + 5, kRows * kCell / 2 + 5};
  for (auto _ : state) {
    std::vector<int> hits;
    for (int i = static_cast<int>(rects.size()) - 1; i >= 0; --i) {
      if (rects[static_cast<std::size_t>(i)].Contains(at)) hits.push_back(i);
    }
    benchmark::DoNotOptimize(hits.data());
  }
}
BENCHMARK(BM_ReferencePlainRectLoop);

}  // namespace
