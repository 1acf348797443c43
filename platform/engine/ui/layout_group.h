// Layout groups: a horizontal or vertical group places the active children of
// its object in a row or a column, inside its padding, with spacing between
// them, aligned by its child alignment; it may set the children's sizes
// (child control) and share out the room left over (child force-expand).
//
//   auto* column = list->AddComponent<ui::VerticalLayoutGroup>();
//   column->SetPadding({10, 10, 20, 20});          // left, right, top, bottom
//   column->SetSpacing(4);
//   column->SetChildForceExpandHeight(false);
//   ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*ui::RectTransform::Of(list));
//
// The rules (preferred sizes, placement, when the pass runs) are in
// docs/ui-engine.md, "Layout". Every change marks the layout for the next
// canvas step. Main thread only.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace ui {

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
  bool operator==(const RectOffset&) const = default;
};

class HorizontalOrVerticalLayoutGroup : public engine::Component, public IRectTransformDimensionsListener {
 public:
  // 0 lays children out along x (a row), 1 along y (a column).
  virtual int axis() const = 0;

  RectOffset padding() const { return padding_; }
  void SetPadding(RectOffset padding);
  float spacing() const { return spacing_; }
  void SetSpacing(float spacing);
  TextAnchor childAlignment() const { return childAlignment_; }
  void SetChildAlignment(TextAnchor alignment);
  bool childControlWidth() const { return childControlWidth_; }
  void SetChildControlWidth(bool on) { Change(childControlWidth_, on); }
  bool childControlHeight() const { return childControlHeight_; }
  void SetChildControlHeight(bool on) { Change(childControlHeight_, on); }
  bool childForceExpandWidth() const { return childForceExpandWidth_; }
  void SetChildForceExpandWidth(bool on) { Change(childForceExpandWidth_, on); }
  bool childForceExpandHeight() const { return childForceExpandHeight_; }
  void SetChildForceExpandHeight(bool on) { Change(childForceExpandHeight_, on); }
  bool childControl(int a) const { return a == 0 ? childControlWidth_ : childControlHeight_; }
  bool childForceExpand(int a) const { return a == 0 ? childForceExpandWidth_ : childForceExpandHeight_; }

  RectTransform* rectTransform() const { return RectTransform::Of(gameObject()); }

  void OnEnable() override { SetDirty(); }
  void OnDisable() override { SetDirty(); }
  void OnRectTransformDimensionsChange() override { SetDirty(); }

 protected:
  void SetDirty();

 private:
  void Change(bool& field, bool on);

  RectOffset padding_;
  float spacing_ = 0;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;
  bool childControlWidth_ = true, childControlHeight_ = true;
  bool childForceExpandWidth_ = true, childForceExpandHeight_ = true;
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 public:
  int axis() const override { return 0; }
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 public:
  int axis() const override { return 1; }
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

}  // namespace ui
