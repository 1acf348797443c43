// ExText: a UI text whose glyph mesh can be bent along a curve, coloured
// with a vertical two-colour gradient, doubled by a drop shadow, ringed by
// outline copies and switched to a grey look, all in its mesh population.
//
//   auto* title = object->AddComponent<ZuFramework::ExText>();
//   title->outlineEnable = true;
//   title->outlineStrength = 8;
//   title->SetText("Level 3");         // fields take effect at the next rebuild
//   title->SetIsGray(true);            // the colour change rebuilds at once
//
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/zu_logger.h"
#include "engine/animation_curve.h"
#include "engine/color.h"
#include "engine/ui/text.h"
#include "engine/vector.h"

namespace ZuFramework {

class ExText : public ui::Text {
 public:
  static constexpr engine::Color defaultShadowColor{0, 0, 0, 0.4f};

  std::optional<std::string> key;
  bool bendEnable = false;
  std::shared_ptr<engine::AnimationCurve> bendCurve;
  float bendOffset = 0;
  bool gradientEnable = false;
  engine::Color gradientTop = engine::Color::white();
  engine::Color gradientBottom = engine::Color::black();
  bool shadowEnable = false;
  engine::Vector3 shadowOffset{0, -1, 0};
  engine::Color shadowColor = defaultShadowColor;
  bool outlineEnable = false;
  float outlineOffset = 1;
  int outlineStrength = 4;
  engine::Color outlineColor = engine::Color::black();

  // On: keeps the text colour and shows mid grey; off: restores the kept
  // colour. Every set stores the flag.
  bool isGray() const { return grayEnable; }
  void SetIsGray(bool gray);

  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }

 protected:
  void OnPopulateMesh(ui::VertexHelper& vh) override;

 private:
  static IZuLogger& s_logger();
  void Bend(std::vector<ui::UIVertex>& list);
  void Gradient(std::vector<ui::UIVertex>& list) const;
  std::vector<ui::UIVertex> ShadowCopy(const std::vector<ui::UIVertex>& list) const;
  std::vector<ui::UIVertex> OutlineCopies(const std::vector<ui::UIVertex>& list) const;

  bool grayEnable = false;
  engine::Color oriColor = engine::Color::white();
  bool warnedNoCurve_ = false;
};

}  // namespace ZuFramework
