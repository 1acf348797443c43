// A canvas group: alpha, interaction and raycast blocking for the UI below
// its object. Groups multiply their alphas down the hierarchy; one group that
// turns interaction or raycasts off turns them off for everything below it;
// ignoreParentGroups stops the groups above from counting.
//
//   auto* group = ui::CanvasGroup::GetOrAdd(panel);
//   group->SetAlpha(0.5f);
//   group->SetBlocksRaycasts(false);      // presses go through to what lies behind
//
// Main thread only.
#pragma once

#include <memory>

#include "engine/component.h"

namespace ui {

class CanvasGroup : public engine::Component {
 public:
  static CanvasGroup* GetOrAdd(engine::GameObject* object);

  // Clamped to 0 .. 1.
  float alpha() const { return alpha_; }
  void SetAlpha(float alpha);
  bool interactable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
  bool ignoreParentGroups() const { return ignoreParentGroups_; }
  void SetIgnoreParentGroups(bool on) { ignoreParentGroups_ = on; }

  // What the enabled groups on the object and above it allow there.
  static bool AllowsInteraction(const engine::GameObject* object);
  static bool AllowsRaycasts(const engine::GameObject* object);
  static float EffectiveAlpha(const engine::GameObject* object);

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

}  // namespace ui
