// The engine's handheld-device services: the one short default vibration of
// the device's vibrator. Headless, nothing shakes; each vibration is counted
// so tests can see that it was asked for.
//
//   engine::Handheld::Vibrate();
//   EXPECT_EQ(engine::Handheld::vibrationCount(), 1);
//
// Any thread.
#pragma once

namespace engine {

class Handheld {
 public:
  static void Vibrate();
  // Vibrations asked for since the start (or the last reset).
  static int vibrationCount();
  static void ResetForTests();
};

}  // namespace engine
