// AntiSafeAreaAdaptiver: stretches an interface element back over the unsafe
// edges of the screen (or centres it between them) when the device has unsafe
// areas; its kind comes from the screen's template.
//
//   auto* anti = panel->AddComponent<AntiSafeAreaAdaptiver>();   // after SafeAreaAdaptiver::Initialize
//   anti->_adaptiverType = AdaptiverType::Top;                   // read at wake: top edge raised
//
// Main thread; works on the object's rect transform once, when it wakes.
#pragma once

#include "engine/component.h"

namespace ZuFramework {

enum class AdaptiverType { FullScreen = 0, Bottom = 1, Top = 2, Center = 3 };

class AntiSafeAreaAdaptiver : public engine::Component {
 public:
  AdaptiverType _adaptiverType = AdaptiverType::FullScreen;

  // With unsafe areas, r = the reference safe area: FullScreen and Bottom lower
  // offset-min y by r.y; FullScreen and Top raise offset-max y by the canvas
  // height minus r.yMax; Center moves the anchored y up by half the difference
  // of the insets. Nothing without unsafe areas or a rect transform.
  void Awake() override;

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

}  // namespace ZuFramework
