#include "tween/value_tween.h"

#include <cmath>

#include "engine/color.h"
#include "engine/vector.h"
#include "tween/registry.h"

namespace tween {

ValueTween& ValueTween::SetSnapping(bool snapping) {
  if (IsActive()) snapping_ = snapping;
  return *this;
}

namespace {

// start + change * k, and the rounding of snapping, per value type. Floats
// are mixed in double and rounded once.
template <class T>
struct Ops;

template <>
struct Ops<float> {
  static float Change(float start, float end) { return end - start; }
  static float Mix(float start, float change, double k) { return static_cast<float>(start + change * k); }
  static float Snap(float v) { return std::nearbyint(v); }
};

template <>
struct Ops<double> {
  static double Change(double start, double end) { return end - start; }
  static double Mix(double start, double change, double k) { return start + change * k; }
  static double Snap(double v) { return std::nearbyint(v); }
};

template <>
struct Ops<engine::Vector2> {
  using V = engine::Vector2;
  static V Change(V start, V end) { return end - start; }
  static V Mix(V s, V c, double k) { return {Ops<float>::Mix(s.x, c.x, k), Ops<float>::Mix(s.y, c.y, k)}; }
  static V Snap(V v) { return {std::nearbyint(v.x), std::nearbyint(v.y)}; }
};

template <>
struct Ops<engine::Vector3> {
  using V = engine::Vector3;
  static V Change(V start, V end) { return end - start; }
  static V Mix(V s, V c, double k) {
    return {Ops<float>::Mix(s.x, c.x, k), Ops<float>::Mix(s.y, c.y, k), Ops<float>::Mix(s.z, c.z, k)};
  }
  static V Snap(V v) { return {std::nearbyint(v.x), std::nearbyint(v.y), std::nearbyint(v.z)}; }
};

template <>
struct Ops<engine::Color> {
  using C = engine::Color;
  static C Change(C s, C e) { return {e.r - s.r, e.g - s.g, e.b - s.b, e.a - s.a}; }
  static C Mix(C s, C c, double k) {
    return {Ops<float>::Mix(s.r, c.r, k), Ops<float>::Mix(s.g, c.g, k), Ops<float>::Mix(s.b, c.b, k),
            Ops<float>::Mix(s.a, c.a, k)};
  }
  static C Snap(C v) {
    return {std::nearbyint(v.r), std::nearbyint(v.g), std::nearbyint(v.b), std::nearbyint(v.a)};
  }
};

template <class T>
class TypedValueTween final : public ValueTween {
 public:
  TypedValueTween(std::function<T()> getter, std::function<void(T)> setter, T endValue, float duration)
      : ValueTween(duration), getter_(std::move(getter)), setter_(std::move(setter)), end_(endValue) {}

  ValueTween& From() override {
    if (!IsActive() || started() || parent() != nullptr || isFrom_) return *this;
    detail::Registry::Dispatch dispatch;  // a failing getter or setter kills the tween
    T current{};
    if (!Read(current)) return *this;
    isFrom_ = true;
    start_ = end_;
    end_ = current;
    startKnown_ = true;
    Write(Shown(start_));
    return *this;
  }

 protected:
  void Begin() override {
    if (startKnown_) return;
    if (Read(start_)) startKnown_ = true;
  }

  void Apply(int loop, double fraction, Mode) override {
    const bool backwards = loopType() == LoopType::Yoyo && loop % 2 == 1;
    double k = Eased(backwards ? 1 - fraction : fraction);
    if (loopType() == LoopType::Incremental) k += loop;  // each loop goes on by one whole change
    Write(Shown(Ops<T>::Mix(start_, Ops<T>::Change(start_, end_), k)));
  }

  void Drop() override {
    getter_ = nullptr;
    setter_ = nullptr;
    ValueTween::Drop();
  }

 private:
  T Shown(T v) const { return snapping_ ? Ops<T>::Snap(v) : v; }

  bool Read(T& out) {
    try {
      out = getter_();
      return true;
    } catch (...) {
      FailAndKill();
      return false;
    }
  }

  void Write(const T& v) {
    try {
      setter_(v);
    } catch (...) {
      FailAndKill();
    }
  }

  std::function<T()> getter_;
  std::function<void(T)> setter_;
  T start_{};
  T end_{};
  bool startKnown_ = false;
};

}  // namespace

namespace detail {

template <class T>
std::shared_ptr<ValueTween> MakeValueTween(std::function<T()> getter, std::function<void(T)> setter,
                                           T endValue, float duration) {
  return std::make_shared<TypedValueTween<T>>(std::move(getter), std::move(setter), endValue, duration);
}

template std::shared_ptr<ValueTween> MakeValueTween<float>(std::function<float()>, std::function<void(float)>,
                                                           float, float);
template std::shared_ptr<ValueTween> MakeValueTween<double>(std::function<double()>,
                                                            std::function<void(double)>, double, float);
template std::shared_ptr<ValueTween> MakeValueTween<engine::Vector2>(std::function<engine::Vector2()>,
                                                                     std::function<void(engine::Vector2)>,
                                                                     engine::Vector2, float);
template std::shared_ptr<ValueTween> MakeValueTween<engine::Vector3>(std::function<engine::Vector3()>,
                                                                     std::function<void(engine::Vector3)>,
                                                                     engine::Vector3, float);
template std::shared_ptr<ValueTween> MakeValueTween<engine::Color>(std::function<engine::Color()>,
                                                                   std::function<void(engine::Color)>,
                                                                   engine::Color, float);

}  // namespace detail

}  // namespace tween
