/*
 * Answers what the groups around an object allow by walking from that object up to the scene root
 * at each call. WalkGroups decides which groups count, and the three queries differ only in what
 * they gather and when they stop.
 */
#include "engine/ui/canvas_group.h"

#include <cmath>
#include <stdexcept>

#include "engine/game_object.h"
#include "engine/mathf.h"
#include "engine/transform.h"

namespace ui {

namespace {

// Calls visit on every enabled group from the object up, until one ignores
// its parents' groups or visit says stop.
template <class F>
void WalkGroups(const engine::GameObject* object, F visit) {
  for (engine::Transform* t = object != nullptr ? object->transform() : nullptr; t != nullptr;
       t = t->parent()) {
    bool stop = false;
    for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
      if (!g->isActiveAndEnabled()) continue;
      // A visit that says stop ends the walk at once, whereas ignoreParentGroups takes effect only
      // after the remaining groups on the same object have been visited.
      if (!visit(*g)) return;
      stop = stop || g->ignoreParentGroups();
    }
    if (stop) return;
  }
}

}  // namespace

CanvasGroup* CanvasGroup::GetOrAdd(engine::GameObject* object) {
  if (object == nullptr || object->IsDestroyed()) return nullptr;
  if (auto* g = object->GetComponent<CanvasGroup>()) return g;
  return object->AddComponent<CanvasGroup>();
}

void CanvasGroup::SetAlpha(float alpha) {
  if (std::isnan(alpha)) throw std::invalid_argument("CanvasGroup: alpha is not a number");
  alpha_ = engine::Mathf::Clamp01(alpha);
}

bool CanvasGroup::AllowsInteraction(const engine::GameObject* object) {
  bool allowed = true;
  // The assignment is also the answer to go on, so the first group that forbids it settles the
  // result. With no enabled group the result stays true.
  WalkGroups(object, [&](const CanvasGroup& g) { return allowed = g.interactable(); });
  return allowed;
}

bool CanvasGroup::AllowsRaycasts(const engine::GameObject* object) {
  bool allowed = true;
  WalkGroups(object, [&](const CanvasGroup& g) { return allowed = g.blocksRaycasts(); });
  return allowed;
}

float CanvasGroup::EffectiveAlpha(const engine::GameObject* object) {
  float alpha = 1;
  WalkGroups(object, [&](const CanvasGroup& g) {
    // Groups of 0.5 and 0.5 give 0.25; with no enabled group the result is 1.
    alpha *= g.alpha();
    return true;
  });
  return alpha;
}

}  // namespace ui
