// Which platform the application runs on, as the engine reports it.
//
//   if (ZuSystemInfo::IsAndroid()) { ... }
//
// Main thread (the engine's platform setting is set there).
#pragma once

namespace ZuFramework {

class ZuSystemInfo {
 public:
  static bool IsAndroid();
  static bool IsiOS();
  // The macOS editor and the macOS player.
  static bool IsMacOS();
  static bool IsWebGL();
};

}  // namespace ZuFramework
