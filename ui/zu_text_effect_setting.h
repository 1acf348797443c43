// The text-effect presets: the settings section "ZuTextEffectSetting" with
// the named gradient, shadow, outline and italic looks that TextEffect
// applies, and the distance rule of shadows and outlines.
//
//   ZuTextEffectSetting:
//     gradientStringDict: {Gold: [FFE08AFF, C8781EFF], Grey: [DDDDDDFF, 888888FF]}
//     shadowStringDict: {Dark: 00000080, Grey: 44444480}
//     shadowDistance: {enabled: true, minDistance: [1, 1], maxDistance: [3, 3], fontSizeDistanceRatio: [20,
//     -20]} italicSlopeDict: {Slight: 0.1}
//
//   auto setting = ZuContext::Resolve<ZuTextEffectSetting>();   // read and post-processed once
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/zu_fields.h"
#include "core/zu_settings.h"
#include "engine/color.h"
#include "engine/vector.h"

namespace ZuFramework {

// How far a shadow or outline lies from its text, from the font size.
struct ZuTextEffectDistance {
  bool enabled = false;
  engine::Vector2 minDistance;
  engine::Vector2 maxDistance;
  engine::Vector2 fontSizeDistanceRatio;

  // Per axis: fontSize / |ratio| clamped to [min, max] (min first), negated
  // when the ratio is negative (-0 is not). A ratio of 0 gives the maximum.
  engine::Vector2 GetDistance(int fontSize) const;

  static auto ZuFields() {
    using D = ZuTextEffectDistance;
    return std::make_tuple(ZuFieldOf("enabled", &D::enabled), ZuFieldOf("minDistance", &D::minDistance),
                           ZuFieldOf("maxDistance", &D::maxDistance),
                           ZuFieldOf("fontSizeDistanceRatio", &D::fontSizeDistanceRatio));
  }
};

class ZuTextEffectSetting : public IZuSetting, public IZuPostDeserialized {
 public:
  static constexpr const char* None = "None";
  static constexpr const char* Custom = "Custom";
  static constexpr const char* Grey = "Grey";

  std::optional<ZuTextListMap> gradientStringDict;
  std::optional<ZuMap<std::vector<engine::Color32>>> gradientColorDict;
  std::optional<ZuTextMap> shadowStringDict;
  std::optional<ZuMap<engine::Color32>> shadowColorDict;
  ZuTextEffectDistance shadowDistance;
  std::optional<ZuTextMap> outlineStringDict;
  std::optional<ZuMap<engine::Color32>> outlineColorDict;
  ZuTextEffectDistance outlineDistance;
  std::optional<ZuNumberMap> italicSlopeDict;

  // Fills each colour table from its text table when the document has one.
  void PostDeserialize() override;

  static auto ZuFields() {
    using S = ZuTextEffectSetting;
    return std::make_tuple(
        ZuFieldOf("gradientStringDict", &S::gradientStringDict),
        ZuFieldOf("gradientColorDict", &S::gradientColorDict),
        ZuFieldOf("shadowStringDict", &S::shadowStringDict),
        ZuFieldOf("shadowColorDict", &S::shadowColorDict), ZuFieldOf("shadowDistance", &S::shadowDistance),
        ZuFieldOf("outlineStringDict", &S::outlineStringDict),
        ZuFieldOf("outlineColorDict", &S::outlineColorDict),
        ZuFieldOf("outlineDistance", &S::outlineDistance), ZuFieldOf("italicSlopeDict", &S::italicSlopeDict));
  }
};

}  // namespace ZuFramework
