// The engine's input: keys and touch pointers as the current frame sees them,
// and the source that the host (or a test) drives them through.
//
//   engine::Input::PressPointer(0, {540, 960});     // a finger goes down ...
//   engine.Tick();                                  // ... and reads as Began in this frame
//   engine::Input::GetTouch(0).phase;               // TouchPhase::Began
//   engine::Input::PressBackKey();                  // the back key: Escape down in the next frame
//   if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) { ... }
//
// Driven input is queued and takes effect at the start of the next frame
// (before any component runs), so every component of a frame sees the same
// state. A key or a pointer changes at most once a frame between up and down:
// a press and a release queued between two frames read as down in one frame
// and up in the next. Pointer positions are screen pixels, origin at the
// bottom left, y up. State belongs to the current engine; main thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/vector.h"

namespace engine {

// Printable keys are their ASCII codes (letters lower case).
enum class KeyCode {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,  // also the Android back button
  Space = 32,
  Alpha0 = 48,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  A = 97,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Delete = 127,
  UpArrow = 273,
  DownArrow,
  RightArrow,
  LeftArrow,
};

enum class TouchPhase {
  Began,       // went down in this frame
  Moved,       // moved since the last frame
  Stationary,  // down, not moved since the last frame
  Ended,       // went up in this frame
  Canceled,    // taken away in this frame (no click, no tap)
};

// One pointer (a finger) in the current frame.
struct Touch {
  int fingerId = 0;
  Vector2 position;       // now
  Vector2 deltaPosition;  // since the last frame (zero in the frame it began)
  Vector2 startPosition;  // where it went down
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  Input() = delete;

  // ---- The current frame (nothing without an engine)
  static bool GetKey(KeyCode key);      // held down
  static bool GetKeyDown(KeyCode key);  // went down in this frame
  static bool GetKeyUp(KeyCode key);    // went up in this frame
  // Pointers that are down or ended in this frame, in the order they went down.
  static std::size_t touchCount();
  static Touch GetTouch(std::size_t index);  // std::out_of_range past the end
  static const std::vector<Touch>& touches();
  // Whether the button went down in this frame. Button 0 is the primary
  // pointer: the first pointer, down in this frame while no other was down
  // before it. There is no mouse, so other buttons never go down.
  static bool GetMouseButtonDown(int button);

  // ---- The source (the next frame); std::logic_error without an engine.
  // Pressing a key or pointer that is already down (after what is queued), or
  // moving or releasing one that is not, is std::logic_error.
  static void PressKey(KeyCode key);
  static void ReleaseKey(KeyCode key);
  // Down in the next frame, up in the one after.
  static void TapKey(KeyCode key);
  // The Android back button, which reads as Escape.
  static void PressBackKey() { TapKey(KeyCode::Escape); }
  static void PressPointer(int fingerId, Vector2 position);
  static void MovePointer(int fingerId, Vector2 position);
  static void ReleasePointer(int fingerId);
  static void CancelPointer(int fingerId);
};

}  // namespace engine
