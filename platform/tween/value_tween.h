// The library's single-value tween: one float, double, 2D or 3D vector or
// colour, read through a getter when the motion begins and written through a
// setter at every step. Made by tween::Tween::To.
//
//   float alpha = 1;
//   auto t = tween::Tween::To<float>([&] { return alpha; }, [&](float v) { alpha = v; }, 0.0f, 0.5f);
//   t->From();             // runs from 0 to the current 1 instead
//   t->SetSnapping(true);  // whole numbers only (halves to even)
//
// A getter or setter that throws is written to the console and its tween is
// killed. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "tween/tween_base.h"

namespace tween {

class ValueTween : public TweenBase {
 public:
  // A from-tween: the value given as the end becomes the start and the
  // target's current value the end; the target is put on the start at once.
  // Before the motion began only (afterwards, and on a killed tween, nothing).
  virtual ValueTween& From() = 0;
  // Rounds every written value (each component) to a whole number, halves to even.
  ValueTween& SetSnapping(bool snapping);
  bool snapping() const { return snapping_; }
  bool isFrom() const { return isFrom_; }

 protected:
  explicit ValueTween(float duration) : TweenBase(duration, kDefaultEase) {}

  bool snapping_ = false;
  bool isFrom_ = false;
};

namespace detail {
// The typed tween behind Tween::To (float, double, Vector2, Vector3, Color).
template <class T>
std::shared_ptr<ValueTween> MakeValueTween(std::function<T()> getter, std::function<void(T)> setter,
                                           T endValue, float duration);
}  // namespace detail

}  // namespace tween
