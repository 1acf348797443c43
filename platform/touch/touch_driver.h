// A test driver for touch input: it drives one finger through the engine's
// input source and runs the frames the library needs to see each step.
//
//   touch::TouchDriver finger(engine);               // finger 0; another: TouchDriver(engine, 1)
//   finger.Tap({300, 400});                           // down in one frame, up in the next
//   finger.Swipe({100, 100}, {400, 100});             // down, three moves, up: five frames
//   finger.Down({10, 10}); finger.MoveTo({50, 10}); finger.Up();   // one frame each
//
// Frames are the engine's ticks of 1/fps. Main thread only.
#pragma once

#include "engine/engine.h"
#include "engine/vector.h"

namespace touch {

class TouchDriver {
 public:
  explicit TouchDriver(engine::Engine& engine, int finger = 0) : engine_(engine), finger_(finger) {}

  // Each queues one step and runs one frame.
  void Down(engine::Vector2 at);
  void MoveTo(engine::Vector2 to);
  void Up();
  void Cancel();
  // Queues without running a frame, for fingers that move together.
  void QueueDown(engine::Vector2 at);
  void QueueMoveTo(engine::Vector2 to);
  void QueueUp();

  void Tap(engine::Vector2 at);
  // Down at from, `moves` even steps to to, up: moves + 2 frames.
  void Swipe(engine::Vector2 from, engine::Vector2 to, int moves = 3);
  // Down, held for the seconds (frames of 1/fps), up.
  void Hold(engine::Vector2 at, double seconds);

 private:
  engine::Engine& engine_;
  int finger_;
};

}  // namespace touch
