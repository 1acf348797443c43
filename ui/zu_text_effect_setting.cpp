/*
 * Turns the presets' colour texts into Color32 tables after the settings are read, replacing only
 * the tables whose text form is present, and derives effect distances from the font size, each
 * axis on its own.
 */
#include "ui/zu_text_effect_setting.h"

#include <cmath>

#include "ui/utility_color.h"

namespace ZuFramework {

namespace {

float AxisDistance(int fontSize, float ratio, float min, float max) {
  // fontSize / 0 is the maximum, but 0 / 0 would be NaN and pass both clamps.
  if (ratio == 0) return max;
  // With a ratio of -20 and limits 1 to 3, size 40 gives 2 and size 100 gives 5, cut to 3; the
  // results are then negated to -2 and -3.
  float d = static_cast<float>(fontSize) / std::fabs(ratio);
  if (d < min)
    d = min;
  else if (d > max)
    d = max;
  return ratio < 0 ? -d : d;
}

// Reads the optional without testing it, so callers check it first.
std::optional<ZuMap<engine::Color32>> Convert(const std::optional<ZuTextMap>& texts) {
  ZuMap<engine::Color32> colors;
  for (const auto& [name, text] : *texts) colors[name] = UtilityColor::StringToColor32(text);
  return colors;
}

}  // namespace

engine::Vector2 ZuTextEffectDistance::GetDistance(int fontSize) const {
  return {AxisDistance(fontSize, fontSizeDistanceRatio.x, minDistance.x, maxDistance.x),
          AxisDistance(fontSize, fontSizeDistanceRatio.y, minDistance.y, maxDistance.y)};
}

void ZuTextEffectSetting::PostDeserialize() {
  if (gradientStringDict) {
    ZuMap<std::vector<engine::Color32>> colors;
    for (const auto& [name, texts] : *gradientStringDict) {
      std::vector<engine::Color32>& list = colors[name];
      for (const std::string& text : texts) list.push_back(UtilityColor::StringToColor32(text));
    }
    gradientColorDict = std::move(colors);
  }
  if (shadowStringDict) shadowColorDict = Convert(shadowStringDict);
  if (outlineStringDict) outlineColorDict = Convert(outlineStringDict);
}

}  // namespace ZuFramework
