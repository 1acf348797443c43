// ZuNativeUtils: the engine's one short default vibration, with no pattern.
//
//   ZuNativeUtils::Vibrate();   // engine::Handheld::Vibrate
//
// Any thread.
#pragma once

namespace ZuFramework {

class ZuNativeUtils {
 public:
  ZuNativeUtils() = delete;
  static void Vibrate();
};

}  // namespace ZuFramework
