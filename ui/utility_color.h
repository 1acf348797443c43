// The framework utility's hex colour conversion, shared by the text-effect
// presets and the scripts (ZuFramework.Utility.StringToColor32):
// eight hex digits red, green, blue, alpha, blanks around them allowed.
//
//   engine::Color32 c = ZuFramework::UtilityColor::StringToColor32("0000FF80");   // (0, 0, 255, 128)
//   UtilityColor::StringToColor32("zz");                                          // (0, 0, 0, 0)
#pragma once

#include <string_view>

#include "engine/color.h"

namespace ZuFramework {

class UtilityColor {
 public:
  // The text as an unsigned 32-bit hexadecimal number, most significant
  // byte red, least significant alpha. Text that is no such number (a sign,
  // a prefix, a foreign character, more than 32 bits) reads as 0:
  // transparent black. Fewer digits are the low bytes ("FF" is alpha 255).
  static engine::Color32 StringToColor32(std::string_view colorText);
};

}  // namespace ZuFramework
