#include "engine/animation_curve.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/mathf.h"

namespace engine {

namespace {

bool EarlierKey(const Keyframe& a, const Keyframe& b) {
  return a.time < b.time;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
  SetKeys(std::move(keys));
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0, 0}});
  float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve({Keyframe{t0, v0, 0, slope}, Keyframe{t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0, 0}});
  return AnimationCurve({Keyframe{t0, v0, 0, 0}, Keyframe{t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve({Keyframe{t0, value, 0, 0}, Keyframe{t1, value, 0, 0}});
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  std::stable_sort(keys.begin(), keys.end(), EarlierKey);
  keys_ = std::move(keys);
}

int AnimationCurve::AddKey(Keyframe key) {
  auto at = std::lower_bound(keys_.begin(), keys_.end(), key, EarlierKey);
  if (at != keys_.end() && at->time == key.time) return -1;
  at = keys_.insert(at, key);
  return static_cast<int>(at - keys_.begin());
}

void AnimationCurve::RemoveKey(std::size_t index) {
  if (index >= keys_.size())
    throw std::out_of_range("AnimationCurve::RemoveKey: index " + std::to_string(index));
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(index));
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (keys_.size() == 1 || !std::isfinite(time)) {
    return std::isnan(time) ? keys_.front().value
                            : (time > keys_.front().time ? keys_.back().value : keys_.front().value);
  }
  float start = keys_.front().time, end = keys_.back().time;
  float span = end - start;
  if (span > 0 && (time < start || time > end)) {
    WrapMode mode = time < start ? preWrapMode_ : postWrapMode_;
    if (mode == WrapMode::Loop) {
      time = start + Mathf::Repeat(time - start, span);
    } else if (mode == WrapMode::PingPong) {
      time = start + Mathf::PingPong(time - start, span);
    }
  }
  return EvaluateInside(Mathf::Clamp(time, start, end));
}

float AnimationCurve::EvaluateInside(float time) const {
  // The segment [k0, k1] with k0.time <= time < k1.time (the last key for time == end).
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  if (next == keys_.end()) return keys_.back().value;
  if (next == keys_.begin()) return keys_.front().value;
  const Keyframe& k0 = *(next - 1);
  const Keyframe& k1 = *next;
  float dt = k1.time - k0.time;
  if (!(dt > 0)) return k1.value;
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;  // a step
  float s = (time - k0.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float m0 = k0.outTangent * dt, m1 = k1.inTangent * dt;
  return (2 * s3 - 3 * s2 + 1) * k0.value + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * k1.value +
         (s3 - s2) * m1;
}

}  // namespace engine
