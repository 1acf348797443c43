// Animation curves: keys with time, value and in/out tangents, evaluated by
// cubic Hermite interpolation between neighbouring keys. Outside the keys the
// wrap modes decide: Clamp (the default) holds the first or last value, Loop
// repeats the keyed span, PingPong runs it back and forth.
//
//   engine::AnimationCurve curve = engine::AnimationCurve::Linear(0, 0, 1, 1);
//   curve.AddKey({0.5f, 0.8f, 0, 0});
//   float v = curve.Evaluate(0.25f);
//   curve.SetPostWrapMode(engine::WrapMode::PingPong);
//
// An infinite tangent makes a step: the segment holds the left key's value.
// An empty curve evaluates to 0; a curve of one key to that key's value.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key (value per second)
  float outTangent = 0;  // slope leaving the key
  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

// Numbers as scripts and templates write them.
enum class WrapMode {
  Default = 0,  // the same as Clamp
  Once = 1,     // the same as Clamp
  Clamp = 1,
  Loop = 2,
  PingPong = 4,
  ClampForever = 8,  // the same as Clamp for evaluation
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // The keys, sorted here by time (a later key of an equal time stays after).
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // An S-shaped curve (flat tangents at both ends).
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
  static AnimationCurve Constant(float timeStart, float timeEnd, float value);

  float Evaluate(float time) const;

  const std::vector<Keyframe>& keys() const { return keys_; }
  std::size_t length() const { return keys_.size(); }
  void SetKeys(std::vector<Keyframe> keys);
  // Inserts in time order; returns the key's index, or -1 when a key of
  // exactly that time exists already (nothing changes then).
  int AddKey(Keyframe key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
  // std::out_of_range past the end.
  void RemoveKey(std::size_t index);

  WrapMode preWrapMode() const { return preWrapMode_; }
  WrapMode postWrapMode() const { return postWrapMode_; }
  void SetPreWrapMode(WrapMode mode) { preWrapMode_ = mode; }
  void SetPostWrapMode(WrapMode mode) { postWrapMode_ = mode; }

  friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

 private:
  float EvaluateInside(float time) const;

  std::vector<Keyframe> keys_;
  WrapMode preWrapMode_ = WrapMode::Clamp;
  WrapMode postWrapMode_ = WrapMode::Clamp;
};

}  // namespace engine
