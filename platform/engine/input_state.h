// The engine's input state behind engine::Input: what the current frame
// sees and what the source has queued for the next frame. Internal to the
// engine; code reads and drives input through engine::Input.
#pragma once

#include <set>
#include <vector>

#include "engine/input.h"

namespace engine::detail {

class InputState {
 public:
  // Applies the queued input (at the start of a frame).
  void BeginFrame();

  bool held(KeyCode key) const { return held_.count(key) != 0; }
  bool wentDown(KeyCode key) const { return down_.count(key) != 0; }
  bool wentUp(KeyCode key) const { return up_.count(key) != 0; }
  const std::vector<Touch>& touches() const { return touches_; }

  void QueueKey(KeyCode key, bool press);
  void QueuePress(int fingerId, Vector2 position);
  void QueueMove(int fingerId, Vector2 position);
  void QueueEnd(int fingerId, bool cancel);

 private:
  enum class Kind { KeyPress, KeyRelease, PointerPress, PointerMove, PointerRelease, PointerCancel };
  struct Queued {
    Kind kind;
    KeyCode key = KeyCode::None;
    int fingerId = 0;
    Vector2 position;
  };
  Touch* FindTouch(int fingerId);

  // The current frame.
  std::set<KeyCode> held_, down_, up_;
  std::vector<Touch> touches_;
  // The source: queued input and what is down once all of it has applied.
  std::vector<Queued> queued_;
  std::set<KeyCode> drivenKeys_;
  std::set<int> drivenPointers_;
};

}  // namespace engine::detail
