// The animation player: a controller (layers of named states, each a clip
// of a length with timed events, and bool and trigger parameters) played per
// layer. Clip events call a method by name on the object's components (the
// engine's SendMessage); every call made to the player is recorded.
//
//   animator->SetController(engine::AnimatorController::FromJson(json));
//   animator->Play("Dice_Anim_3");                       // the first layer holding it, from the start
//   animator->SetTrigger("Pressed");
//   bool idle = animator->GetCurrentAnimatorStateInfo(0).IsName("Idle");
//   animator->Play("Walk", 0, 0.5f); animator->Update(0);   // half-way, applied now
//
// Headless: no poses; a state's time advances in the animator's Update (the
// frame's delta time times speed) or by Update(seconds). Main thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/component.h"
#include "engine/method_argument.h"

namespace engine {

struct AnimationEvent {
  float time = 0;            // seconds into the clip
  std::string functionName;  // called by name on the object's components
  MethodArgument argument;
};

struct AnimatorState {
  std::string name;
  float length = 1;  // seconds, > 0
  bool loop = false;
  float speed = 1;
  std::vector<AnimationEvent> events;  // kept sorted by time
};

struct AnimatorLayer {
  std::string name = "Base Layer";
  std::vector<AnimatorState> states;
  std::string defaultState;  // empty: the first state
};

enum class AnimatorParameterType { Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  bool defaultBool = false;
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorLayer> layers;
  std::vector<AnimatorParameter> parameters;

  // {"name", "layers": [{"name", "defaultState", "states": [{"name", "length",
  // "loop", "speed", "events": [{"time", "function", "argument"}]}]}],
  // "parameters": [{"name", "type": "Bool"|"Trigger", "default"}]}. A form that
  // does not fit (no layer, a state without a name or with a length <= 0,
  // an unknown default state) is std::invalid_argument naming the place.
  static std::shared_ptr<const AnimatorController> FromJson(const nlohmann::json& json);
  nlohmann::json ToJson() const;
};

// What a layer plays now.
struct AnimatorStateInfo {
  std::string name;          // "" when the layer plays nothing
  std::string fullPath;      // "<layer name>.<state name>"
  float normalizedTime = 0;  // 0 at the start, 1 at the clip's end; keeps growing (loops count)
  float length = 0;
  bool loop = false;
  // True for the state's name and for its full path.
  bool IsName(std::string_view name) const;
};

enum class AnimatorCallKind { Play, SetBool, SetTrigger, ResetTrigger };

struct AnimatorCall {
  AnimatorCallKind kind = AnimatorCallKind::Play;
  std::string name;
  bool value = false;                                              // SetBool
  int layer = -1;                                                  // Play
  float normalizedTime = -std::numeric_limits<float>::infinity();  // Play
  // "Play Walk", "Play Walk layer 0 at 0.5", "SetBool IsAutoMode true",
  // "SetTrigger Pressed", "ResetTrigger Disabled".
  std::string Describe() const;
  bool operator==(const AnimatorCall&) const = default;
};

class Animator final : public Component {
 public:
  // Play's default time: the state's start.
  static constexpr float kFromStart = -std::numeric_limits<float>::infinity();

  Animator() = default;

  // Each layer starts in its default state at time 0; parameters take their defaults.
  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
  void SetController(std::shared_ptr<const AnimatorController> controller);

  // Multiplies the time each frame (and Update(seconds)) advances; >= 0.
  float speed() const { return speed_; }
  void SetSpeed(float speed);

  // Plays the state ("Walk" or "Base Layer.Walk") on the layer (-1: the first
  // layer that has it) from normalizedTime (kFromStart: 0). An unknown state
  // or layer is a warning line and changes nothing.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = kFromStart);

  // Parameters of the controller; an unknown name (or one of the other type)
  // is a warning line and changes nothing. Triggers stay set until reset.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;

  int layerCount() const { return static_cast<int>(layers_.size()); }
  // std::out_of_range for a layer the controller does not have.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;

  // Advances every layer by seconds * speed now, calling the clip events
  // passed on the way; Update(0) applies a Play at once and calls nothing.
  void Update(float seconds);
  void Update() override;

  // Every Play, SetBool, SetTrigger and ResetTrigger call, in order.
  const std::vector<AnimatorCall>& calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

  std::unique_ptr<Component> Clone() const override { return CloneOf(*this); }
  // The controller and speed; the copy starts in the default states with no calls recorded.
  Animator(const Animator& other);

 private:
  struct LayerState {
    const AnimatorState* state = nullptr;
    float time = 0;           // seconds into the state
    std::uint64_t plays = 0;  // counts Play calls, so an event that plays another state stops the old one
  };
  struct ParameterValue {
    const AnimatorParameter* parameter;
    bool value;
  };

  ParameterValue* FindParameter(std::string_view name, AnimatorParameterType type, const char* call);
  void AdvanceLayer(std::size_t layer, float seconds);

  std::shared_ptr<const AnimatorController> controller_;
  float speed_ = 1;
  std::vector<LayerState> layers_;
  std::vector<ParameterValue> parameters_;
  std::vector<AnimatorCall> calls_;
};

}  // namespace engine
