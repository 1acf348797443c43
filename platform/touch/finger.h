// One finger on the screen as the touch-gesture library tracks it: where it
// is, where it went down, how it moved, and whether it is (or began) over
// the user interface.
//
//   touch::Gestures::OnFingerSwipe().Add([](const touch::FingerPtr& f) {
//     if (!f->isOverGui && !f->startedOverGui) Pan(f->swipeScreenDelta());
//   });
//
// Positions are screen pixels, origin at the bottom left, y up. A finger is
// kept from the frame it goes down to the frame it goes up; holders of a
// FingerPtr keep its last state.
#pragma once

#include <memory>

#include "engine/vector.h"

namespace touch {

struct Finger {
  int index = 0;  // the input pointer's finger id
  engine::Vector2 screenPosition;
  engine::Vector2 startScreenPosition;  // where it went down
  engine::Vector2 lastScreenPosition;   // in the last frame
  double age = 0;                       // unscaled seconds since it went down
  float farthest = 0;                   // the largest distance from the start so far
  bool set = true;                      // touching the screen
  bool down = false;                    // went down in this frame
  bool up = false;                      // went up in this frame
  bool tap = false;                     // this frame's release was a tap ...
  bool swipe = false;                   // ... or a swipe (docs/touch.md)
  bool isOverGui = false;               // a UI raycast target lies under it now
  bool startedOverGui = false;          // ... and did when it went down

  engine::Vector2 screenDelta() const { return screenPosition - lastScreenPosition; }
  engine::Vector2 swipeScreenDelta() const { return screenPosition - startScreenPosition; }
};

using FingerPtr = std::shared_ptr<Finger>;

}  // namespace touch
