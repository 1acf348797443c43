// The library's own bookkeeping (internal): the standalone tweens it runs,
// the frame step that updates them, and the dispatch guard that keeps a
// callback's function and its tween alive while it runs.
//
//   detail::Registry::Get().Adopt(tween);           // runs from the next update
//   { detail::Registry::Dispatch d; callback(); }   // drops wait for the outermost
//
// A killed tween is dropped (its callbacks and targets released) once no
// callback and no update pass runs any more, so killing or creating tweens
// inside a callback is safe. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tween/tween_base.h"

namespace tween::detail {

class Registry {
 public:
  static Registry& Get();

  // Takes a new standalone tween; it starts at the next update.
  void Adopt(TweenPtr tween);
  // The tween was placed in a sequence: the update no longer runs it.
  void Detach(TweenBase& tween);
  // The tween was killed: drop it once no dispatch runs.
  void Retire(TweenBase& tween);
  // A replaced callback: destroyed once no dispatch runs.
  void Bury(std::unique_ptr<Callback> callback);

  // One update of every standalone tween by deltaTime seconds of game time.
  void Update(double deltaTime);
  // Hooks Update into the current engine's frame (before LateUpdate), once
  // per engine. Without an engine it does nothing.
  void EnsureHooked();
  bool hooked() const;
  // Standalone tweens not yet killed.
  int ActiveCount() const;
  // Everything forgotten (no callbacks), the frame step removed.
  void Reset();

  // While one lives, drops and buried callbacks wait.
  class Dispatch {
   public:
    Dispatch() { ++Get().depth_; }
    ~Dispatch();
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;
  };

 private:
  void Flush();
  void MaybeCompact();
  void Compact();

  std::vector<TweenPtr> active_;
  std::size_t gone_ = 0;  // entries of active_ killed or placed in a sequence
  std::vector<TweenPtr> drops_;
  std::vector<std::unique_ptr<Callback>> buried_;
  int depth_ = 0;
  bool updating_ = false;
  bool flushing_ = false;
  std::weak_ptr<char> hookToken_;  // lives as long as the engine's frame step
  std::uint64_t hookId_ = 0;
};

}  // namespace tween::detail
