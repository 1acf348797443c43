/*
 * Posts pointer events for one finger to the engine's input; the Queue methods stop there, while
 * the other steps tick the engine right after. Tap, Swipe and Hold chain those steps.
 */
#include "touch/touch_driver.h"

#include "engine/input.h"

namespace touch {

void TouchDriver::QueueDown(engine::Vector2 at) {
  engine::Input::PressPointer(finger_, at);
}

void TouchDriver::QueueMoveTo(engine::Vector2 to) {
  engine::Input::MovePointer(finger_, to);
}

void TouchDriver::QueueUp() {
  engine::Input::ReleasePointer(finger_);
}

void TouchDriver::Down(engine::Vector2 at) {
  QueueDown(at);
  engine_.Tick();
}

void TouchDriver::MoveTo(engine::Vector2 to) {
  QueueMoveTo(to);
  engine_.Tick();
}

void TouchDriver::Up() {
  QueueUp();
  engine_.Tick();
}

void TouchDriver::Cancel() {
  engine::Input::CancelPointer(finger_);
  engine_.Tick();
}

void TouchDriver::Tap(engine::Vector2 at) {
  Down(at);
  Up();
}

void TouchDriver::Swipe(engine::Vector2 from, engine::Vector2 to, int moves) {
  Down(from);
  // Counting from 1 makes the last factor exactly 1; with moves at 0 the finger lifts where it
  // went down.
  for (int i = 1; i <= moves; ++i)
    MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)));
  Up();
}

void TouchDriver::Hold(engine::Vector2 at, double seconds) {
  Down(at);
  engine_.RunFor(seconds);
  Up();
}

}  // namespace touch
