// The motion the curve components share: which value of the object they
// drive (read and written by kind), and the linear 0-to-1 library tween whose
// progress they turn into that value themselves.
//
//   auto kind = CurveMotion::Kind::LocalPosition;
//   engine::Vector3 v = CurveMotion::Read(kind, gameObject(), rect);
//   auto t = CurveMotion::Start(this, 0.5f, 0, [](Self& s, float k) {...}, [](Self& s) {...});
#pragma once

#include <functional>
#include <memory>

#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/vector.h"
#include "tween/tween.h"

namespace ZuFramework::UIKit::CurveMotion {

enum class Kind { Anchored, LocalPosition, WorldPosition, LocalRotation };

// The value of that kind; the anchored kind without a rectangle transform reads zero.
engine::Vector3 Read(Kind kind, const engine::GameObject& object,
                     const engine::Handle<ui::RectTransform>& rect);
// Writes it; the anchored kind without a rectangle transform writes nothing.
void Write(Kind kind, engine::GameObject& object, const engine::Handle<ui::RectTransform>& rect,
           engine::Vector3 value);

// A linear float tween from 0 to 1 over duration (delay set when above 0)
// whose steps and completion reach the component while it lives; once it is
// destroyed the tween is killed at its next update.
template <class C>
std::shared_ptr<tween::ValueTween> Start(C* self, float duration, float delay,
                                         std::function<void(C&, float)> step,
                                         std::function<void(C&)> complete) {
  engine::Handle<C> handle(self);
  auto t = tween::Tween::To<float>([] { return 0.0f; },
                                   [handle, step](float k) {
                                     if (C* c = handle.Get()) step(*c, k);
                                   },
                                   1.0f, duration);
  t->SetEase(tween::Ease::Linear);
  if (delay > 0) t->SetDelay(delay);
  t->SetTargetCheck([handle] { return static_cast<bool>(handle); });
  t->OnComplete([handle, complete] {
    if (C* c = handle.Get()) complete(*c);
  });
  return t;
}

}  // namespace ZuFramework::UIKit::CurveMotion
