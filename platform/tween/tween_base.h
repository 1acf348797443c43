// The library tween: what every tween and sequence shares. Settings (delay,
// ease, loops, auto-kill, time scale), one callback per slot, the controls
// and the queries. Tweens are made by tween::Tween::To and
// tween::Tween::Sequence and held as std::shared_ptr; the library keeps each
// running one until it is killed.
//
//   auto t = tween::Tween::To(get, set, 10.0f, 1.0f);
//   t->SetDelay(0.5f).SetEase(tween::Ease::InQuad).SetLoops(3, tween::LoopType::Yoyo);
//   t->OnComplete([] { ... });
//   t->Kill(true);  // completes, then kills
//
// Main thread only. A killed tween answers as dead: not playing, not
// complete, duration 0, and every setting and control does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "tween/ease.h"

namespace engine {
class AnimationCurve;
}

namespace tween {

enum class LoopType : std::uint32_t {
  Restart = 0,      // each loop runs from the start again
  Yoyo = 1,         // every second loop runs backwards
  Incremental = 2,  // each loop goes on from where the last one ended
};

using Callback = std::function<void()>;

class TweenSequence;
namespace detail {
class Registry;
}

class TweenBase : public std::enable_shared_from_this<TweenBase> {
 public:
  virtual ~TweenBase();
  TweenBase(const TweenBase&) = delete;
  TweenBase& operator=(const TweenBase&) = delete;

  // ---- Settings
  TweenBase& SetDelay(float seconds);  // 0 for a negative delay
  // Any id is taken; Unset and ids past the table run the default ease.
  TweenBase& SetEase(Ease ease);
  // A copy of the curve, evaluated over 0..1, becomes the ease.
  TweenBase& SetCurve(const engine::AnimationCurve& curve);
  // A negative count loops without end; 0 runs once. An unknown type loops
  // as Restart.
  TweenBase& SetLoops(int loops, LoopType type = LoopType::Restart);
  TweenBase& SetAutoKill(bool autoKillOnCompletion = true);
  // Multiplies the game time the tween advances by; below 0 it holds.
  TweenBase& SetTimeScale(float scale);
  // Ties the tween to an object: once present() answers false, the tween is
  // killed at its next update (standalone) or skipped (in a sequence), and
  // writes nothing.
  TweenBase& SetTargetCheck(std::function<bool()> present);

  // ---- Callbacks: one per slot, a new one replaces the last. Exceptions
  // they throw are written to the console and the tween goes on.
  TweenBase& OnStart(Callback fn);         // once, when the motion begins (after the delay)
  TweenBase& OnPlay(Callback fn);          // at the first update, and when Play resumes it
  TweenBase& OnUpdate(Callback fn);        // after every step of the value
  TweenBase& OnStepComplete(Callback fn);  // at the end of each loop
  TweenBase& OnComplete(Callback fn);      // when every loop is done
  TweenBase& OnPause(Callback fn);
  TweenBase& OnRewind(Callback fn);
  TweenBase& OnKill(Callback fn);
  // The completion callback, or an empty function.
  const Callback& onComplete() const;

  // ---- Controls. A tween placed in a sequence runs only by its sequence:
  // its own controls do nothing.
  void Play();  // resumes a paused tween
  void Pause();
  void Restart();  // back to the beginning, delay included, and plays
  void Rewind();   // back to the beginning, delay included, and pauses
  // Jumps to the end and completes (OnComplete, then the auto-kill). With
  // callbacks, the update, loop and sequence callbacks on the way fire too.
  // An endless tween completes at the end of its current loop.
  void Complete(bool withCallbacks = false);
  void Kill(bool complete = false);

  // ---- Queries
  bool IsActive() const { return !killed_; }
  bool IsComplete() const;
  bool IsPlaying() const;
  // One loop, or every loop (infinity when endless); the delay is not counted.
  float Duration(bool includeLoops = true) const;
  int CompletedLoops() const;
  float timeScale() const { return killed_ ? 0 : timeScale_; }
  float delay() const { return delay_; }
  Ease ease() const { return ease_; }
  int loops() const { return loops_; }
  LoopType loopType() const { return loopType_; }
  bool autoKill() const { return autoKill_; }
  // The sequence this tween was placed in, or null.
  TweenSequence* parent() const { return parent_; }

 protected:
  TweenBase(float duration, Ease defaultEase);

  // Which callbacks a move fires.
  struct Mode {
    bool callbacks;  // start, update, loop steps, sequence callbacks
    bool complete;   // the completion
  };
  static constexpr Mode kAll{true, true};
  static constexpr Mode kCompleteOnly{false, true};
  static constexpr Mode kSilent{false, false};

  // Reads what the motion starts from; called once, when it first begins.
  virtual void Begin() = 0;
  // Shows loop `loop` at `fraction` (0..1) of it, not yet eased.
  virtual void Apply(int loop, double fraction, Mode mode) = 0;
  // The tween went back to its beginning.
  virtual void OnSeekStart() {}
  // The library let go of the killed tween: release what it holds.
  virtual void Drop();
  // Kills the tween now, from any state: its children first, then OnKill.
  void KillNow();
  // A sequence kills what it holds.
  virtual void KillChildren() {}

  double Eased(double fraction) const;
  // Loops as run: a tween in a sequence runs an endless count once.
  int EffectiveLoops() const;
  // Delay and every loop: the tween's length on its sequence's time line.
  double SlotLength() const;
  bool killed() const { return killed_; }
  bool started() const { return started_; }
  // Calls a callback slot inside a dispatch (see Registry); an exception
  // is written to the console.
  void Fire(const std::unique_ptr<Callback>& slot);
  // Moves to `position` (seconds after the delay, loops included).
  void GotoPosition(double position, Mode mode);
  // Seeks as a child of a sequence: `time` from its slot's start, delay included.
  void SeekAsChild(double time, Mode mode);
  // Called when a getter or setter threw: written to the console, killed.
  void FailAndKill();

  double duration_;

 private:
  friend class TweenSequence;
  friend class detail::Registry;

  void Step(double deltaTime);  // the library's update of a standalone tween
  void Advance(double deltaTime);
  void SeekStart();
  void SetSlot(std::unique_ptr<Callback>& slot, Callback fn);
  bool Controllable() const { return !killed_ && parent_ == nullptr; }

  float delay_ = 0;
  Ease ease_;
  Ease defaultEase_;
  std::shared_ptr<const engine::AnimationCurve> curve_;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  bool autoKill_ = true;
  float timeScale_ = 1;

  bool begun_ = false;    // had its first update
  bool playing_ = true;   // tweens play from the start
  bool started_ = false;  // began its motion (start values read, OnStart)
  bool complete_ = false;
  bool killed_ = false;
  double delayElapsed_ = 0;
  double position_ = 0;    // after the delay
  double forcedEnd_ = -1;  // where Complete ends an endless tween
  double childTime_ = -1;  // the last time a sequence sought this child to
  int completedLoops_ = 0;
  TweenSequence* parent_ = nullptr;
  std::function<bool()> present_;

  std::unique_ptr<Callback> onStart_, onPlay_, onUpdate_, onStepComplete_, onComplete_, onPause_, onRewind_,
      onKill_;
};

using TweenPtr = std::shared_ptr<TweenBase>;

// The library's answer to an operation given no tween: std::invalid_argument
// naming the operation. Returns the tween otherwise.
template <class T>
T* Require(T* tween, const char* operation);
[[noreturn]] void ThrowNoTween(const char* operation);

template <class T>
T* Require(T* tween, const char* operation) {
  if (tween == nullptr) ThrowNoTween(operation);
  return tween;
}

}  // namespace tween
