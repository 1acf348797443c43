// The touch-gesture library: it reads the engine's touch pointers once a
// frame (at EarlyUpdate) and raises finger down, up, tap and swipe, and the
// gesture of all fingers on the screen, to its subscribers.
//
//   auto token = touch::Gestures::OnFingerTap().Add([](const touch::FingerPtr& f) { Hit(f->screenPosition);
//   }); touch::Gestures::OnGesture().Add([](const std::vector<touch::FingerPtr>& fingers) { Pan(fingers[0]);
//   }); touch::Gestures::OnFingerTap().Remove(token);
//
// The first use of an event hooks the library into the current engine.
// In a frame: every finger that went down (down), then for every finger that
// went up its tap or swipe and then up, then the gesture with the fingers
// still down (when there are any). An exception from a subscriber is written
// to the console and the other events still go out. docs/touch.md gives the
// thresholds. Main thread only.
#pragma once

#include <vector>

#include "engine/event.h"
#include "touch/finger.h"

namespace touch {

// Taps and swipes, judged when a finger goes up (docs/touch.md).
struct TouchSettings {
  double tapSeconds = 0.25;   // a tap goes up within this time ...
  float tapDistance = 20;     // ... never farther than this from its start (pixels)
  double swipeSeconds = 0.5;  // a swipe goes up within this time ...
  float swipeDistance = 50;   // ... at least this far from its start (pixels)
};

class Gestures {
 public:
  Gestures() = delete;

  static engine::Event<const FingerPtr&>& OnFingerDown();
  static engine::Event<const FingerPtr&>& OnFingerUp();
  static engine::Event<const FingerPtr&>& OnFingerTap();
  static engine::Event<const FingerPtr&>& OnFingerSwipe();
  static engine::Event<const std::vector<FingerPtr>&>& OnGesture();

  // The fingers on the screen now, in the order they went down.
  static std::vector<FingerPtr> Fingers();
  static TouchSettings& Settings();

  // Hooks the library into the current engine's frame; the events do it on
  // first use. Nothing without an engine.
  static void Attach();
  // Subscribers, fingers and settings back to none and the defaults.
  static void ResetForTests();

 private:
  static void Update();
};

}  // namespace touch
