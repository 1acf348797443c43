// The tween library's entry: its start-up, the tween makers and the eased
// value without a tween. Init hooks the library's update into the engine's
// frame (after Update, before LateUpdate); the first tween made does it
// otherwise. Every standalone tween then advances by the frame's game time
// times its own time scale, from the update after it was made.
//
//   tween::Tween::Init();
//   auto t = tween::Tween::To<float>([&] { return x; }, [&](float v) { x = v; }, 10.0f, 1.0f);
//   auto s = tween::Tween::Sequence();
//   float v = tween::Tween::EasedValue(0, 10, 0.25f, tween::Ease::Linear);  // 2.5
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "engine/color.h"
#include "engine/vector.h"
#include "tween/ease.h"
#include "tween/tween_base.h"
#include "tween/tween_sequence.h"
#include "tween/value_tween.h"

namespace tween {

// The value types To animates.
template <class T>
concept TweenValue =
    std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, engine::Vector2> ||
    std::is_same_v<T, engine::Vector3> || std::is_same_v<T, engine::Color>;

class Tween {
 public:
  // Sets the library up and hooks its update into the current engine's
  // frame; each optional start setting left out keeps its default. A second
  // call does nothing. Main thread.
  static void Init(std::optional<bool> recycleAllByDefault = std::nullopt,
                   std::optional<bool> useSafeMode = std::nullopt,
                   std::optional<int> logBehaviour = std::nullopt);
  static bool initialized();
  static bool recycleAllByDefault();
  static bool useSafeMode();
  static int logBehaviour();

  // A tween of one value from what getter gives when the motion begins to
  // endValue over duration seconds (0 or less: it completes at its first
  // update). Default settings: no delay, one loop, kDefaultEase, auto-kill on.
  template <TweenValue T>
  static std::shared_ptr<ValueTween> To(std::type_identity_t<std::function<T()>> getter,
                                        std::type_identity_t<std::function<void(T)>> setter, T endValue,
                                        float duration) {
    auto t = detail::MakeValueTween<T>(std::move(getter), std::move(setter), endValue, duration);
    Adopt(t);
    return t;
  }
  // A new, empty sequence.
  static std::shared_ptr<TweenSequence> Sequence();

  // The value between from and to at normalizedTime (clamped to 0..1) under
  // the ease, without a tween.
  static float EasedValue(float from, float to, float normalizedTime, Ease ease);

  // Standalone tweens that are not killed.
  static int ActiveCount();
  // Whether the update runs in the current engine's frame.
  static bool hooked();

  // Back to not initialised; every tween forgotten without callbacks, the
  // update unhooked. For tests.
  static void ResetForTests();

 private:
  static void Adopt(const TweenPtr& tween);
};

}  // namespace tween
