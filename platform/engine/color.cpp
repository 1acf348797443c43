#include "engine/color.h"

#include <cmath>

namespace engine {

std::uint8_t ColorChannelToByte(float channel) {
  if (!(channel > 0)) return 0;  // NaN too
  // nearbyint in the default rounding mode rounds halves to even.
  double scaled = std::nearbyint(static_cast<double>(Mathf::Clamp01(channel)) * 255.0);
  return static_cast<std::uint8_t>(scaled);
}

}  // namespace engine
