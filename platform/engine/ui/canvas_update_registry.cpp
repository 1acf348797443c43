/*
 * Collects dirty graphics during the frame and rebuilds them together after LateUpdate. The queue
 * is a list of handles that keeps the order, with a set of pointers beside it that rejects
 * repeats. PerformUpdate settles layouts first, so graphics they queue still join the same batch.
 */
#include "engine/ui/canvas_update_registry.h"

#include <unordered_set>
#include <vector>

#include "engine/console.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_rebuilder.h"

namespace ui {

namespace {

struct Queue {
  std::vector<engine::Handle<Graphic>> order;
  std::unordered_set<const Graphic*> queued;
};

Queue& Pending() {
  static Queue queue;
  return queue;
}

// The engine whose frame step runs the canvas step; disposing forgets it
// and the queue, so a new engine at the same address hooks again.
engine::Engine* g_hookedEngine = nullptr;

void HookFrame() {
  engine::Engine* engine = engine::Engine::Current();
  // An engine being disposed is not hooked again, even after its disposing callback has cleared
  // the hook.
  if (engine == nullptr || engine->isDisposing() || engine == g_hookedEngine) return;
  g_hookedEngine = engine;
  engine->AddFrameStep(engine::FrameStepPoint::AfterLateUpdate,
                       [] { CanvasUpdateRegistry::PerformUpdate(); });
  engine->disposing().Add([] {
    g_hookedEngine = nullptr;
    Pending() = Queue{};
    LayoutRebuilder::ForgetPending();
  });
}

}  // namespace

void CanvasUpdateRegistry::Queue(Graphic* graphic) {
  if (graphic == nullptr || !Pending().queued.insert(graphic).second) return;
  Pending().order.emplace_back(graphic);
  HookFrame();
}

void CanvasUpdateRegistry::Hook() {
  HookFrame();
}

void CanvasUpdateRegistry::Forget(const Graphic* graphic) {
  // Only the set needs clearing, so that a new graphic at this address can be queued; the list's
  // handle then reads as null and is skipped.
  Pending().queued.erase(graphic);
}

void CanvasUpdateRegistry::PerformUpdate() {
  try {
    LayoutRebuilder::PerformPending();
  } catch (...) {
    engine::Console::Exception(std::current_exception());
  }
  std::vector<engine::Handle<Graphic>> batch;
  // The queue is emptied before any rebuild, so a graphic queued meanwhile goes into a fresh list
  // and the loop stays finite.
  batch.swap(Pending().order);
  Pending().queued.clear();
  for (auto& handle : batch) {
    Graphic* g = handle.Get();
    if (g == nullptr || !g->verticesDirty() || !g->isActiveAndEnabled()) continue;
    try {
      g->Rebuild();
    } catch (...) {
      // A failure is reported for that graphic alone, and the rest of the batch still rebuilds.
      engine::Console::Exception(std::current_exception());
    }
  }
}

}  // namespace ui
