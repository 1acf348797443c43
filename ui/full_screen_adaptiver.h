// FullScreenAdaptiver: scales an interface element up until it covers the
// canvas. The element's size in canvas units and the axes to scale come from
// the screen's template; `scale` is the factor last applied.
//
//   auto* fit = image->AddComponent<FullScreenAdaptiver>();  // or from a template
//   fit->_targetSize = {1000, 2000}; fit->Adaptive();        // Both: the larger of the two factors
//
// Main thread; runs once when it wakes.
#pragma once

#include "core/zu_framework_setting.h"
#include "engine/component.h"

namespace ZuFramework {

enum class ScaleType { Both = 0, OnlyX = 1, OnlyY = 2 };

class FullScreenAdaptiver : public engine::Component {
 public:
  ZuVector2 _targetSize{};
  ScaleType _scaleType = ScaleType::Both;

  float scale() const { return scale_; }

  void Awake() override { Adaptive(); }
  // With c the canvas size, sx = c.x / target x and sy = c.y / target y; when
  // either exceeds 1 the local scale is multiplied (OnlyX by sx, OnlyY by sy,
  // Both uniformly by the larger) and `scale` records the factor. A target
  // with a zero or negative axis is nothing to fit and changes nothing.
  void Adaptive();

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 private:
  float scale_ = 1;
};

}  // namespace ZuFramework
