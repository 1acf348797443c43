// The library's sequence: tweens, intervals and callbacks placed on one
// time line, run as one tween with its own delay, loops, ease (Linear unless
// set) and time scale. Made by tween::Tween::Sequence.
//
//   auto s = tween::Tween::Sequence();
//   s->Append(move).AppendInterval(1).AppendCallback([] { ... });
//   s->Insert(0.5f, fade);             // runs from 0.5 s, beside the move
//   s->InsertCallback(0.25f, [] { ... });
//
// Placed tweens run only by their sequence (their own controls do nothing)
// and die with it. Place everything before the sequence begins its motion:
// later placements are refused with a warning. A tween's slot starts where it
// was placed and lasts its delay and every loop as set when the sequence
// begins (an endless count runs once).
// Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "tween/tween_base.h"

namespace tween {

class TweenSequence final : public TweenBase {
 public:
  struct Key {
    explicit Key() = default;
  };
  explicit TweenSequence(Key);

  // Each returns this sequence. A null tween is std::invalid_argument; a
  // killed one, one already placed, this sequence or one holding it are
  // refused with a warning. A negative or not-a-number position or interval
  // is refused the same way.
  TweenSequence& Append(TweenPtr tween);
  TweenSequence& Insert(float atPosition, TweenPtr tween);
  TweenSequence& AppendCallback(Callback fn);
  TweenSequence& InsertCallback(float atPosition, Callback fn);
  TweenSequence& AppendInterval(float interval);

  // Tweens and callbacks placed so far.
  std::size_t size() const { return items_.size(); }

 protected:
  void Begin() override;
  void Apply(int loop, double fraction, Mode mode) override;
  void OnSeekStart() override;
  void Drop() override;
  void KillChildren() override;

 private:
  struct Item {
    double start;
    double length;                       // the tween's slot; 0 for a callback
    TweenPtr tween;                      // or
    std::unique_ptr<Callback> callback;  // one of the two
  };

  bool Placeable(const char* operation) const;
  bool Accepts(const TweenBase& tween, const char* operation) const;
  void Place(double at, TweenPtr tween);
  // Slots follow settings made after placing (loops, a sequence filled later).
  void RefreshSlots();
  void RunTo(int loop, double line, Mode mode);
  // Moves the time line from where it is to `to`, seeking the tweens and
  // firing the callbacks passed on the way.
  void RunLine(double to, Mode mode);
  double LoopEnd(int loop) const;

  std::vector<Item> items_;
  int lineLoop_ = 0;
  double line_ = 0;
  bool lineFresh_ = true;  // at a loop's start: callbacks at the start are still to fire
};

}  // namespace tween
