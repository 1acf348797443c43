/*
 * Turns controller JSON into layers of states and plays them by moving a clock per layer.
 * SetController points each layer and parameter at data inside the shared controller, so that
 * controller must outlive those pointers. Play only sets a layer's state and time; Update then
 * moves each layer on through AdvanceLayer, which sends the events passed to the game object. An
 * event can call back into the animator, replace its controller or destroy it, so the update
 * checks for this after each one. Bad JSON and bad numbers throw, while unknown states and
 * parameters give a console warning.
 */
#include "engine/animator.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/console.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace engine {

namespace {

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// Null gives a default-constructed argument. The integer test must come before is_number, which is
// true for integers too: otherwise 3 would arrive as the double 3.0.
MethodArgument ArgumentFromJson(const nlohmann::json& j, const std::string& where) {
  if (j.is_null()) return {};
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number_integer()) return j.get<std::int64_t>();
  if (j.is_number()) return j.get<double>();
  if (j.is_string()) return j.get<std::string>();
  throw std::invalid_argument(where + ": an event argument is a boolean, a number or a string");
}

nlohmann::json ArgumentToJson(const MethodArgument& a) {
  if (auto* b = std::get_if<bool>(&a)) return *b;
  if (auto* n = std::get_if<std::int64_t>(&a)) return *n;
  if (auto* d = std::get_if<double>(&a)) return *d;
  if (auto* s = std::get_if<std::string>(&a)) return *s;
  // An argument holding none of the four types above is written as null, which ArgumentFromJson
  // reads back as the default argument.
  return nullptr;
}

AnimatorState StateFromJson(const nlohmann::json& j, const std::string& where) {
  AnimatorState s;
  s.name = j.value("name", "");
  if (s.name.empty()) throw std::invalid_argument(where + ": a state needs a name");
  std::string at = where + " state " + Quoted(s.name);
  s.length = j.value("length", 1.0f);
  // Written as !(length > 0) so that NaN is refused as well. The length is a divisor in
  // AdvanceLayer and GetCurrentAnimatorStateInfo, so zero must not get through.
  if (!(s.length > 0) || !std::isfinite(s.length))
    throw std::invalid_argument(at + ": the length must be above 0");
  s.loop = j.value("loop", false);
  s.speed = j.value("speed", 1.0f);
  // Zero is allowed: the state then holds its time and fires no events.
  if (!(s.speed >= 0) || !std::isfinite(s.speed))
    throw std::invalid_argument(at + ": the speed must be >= 0");
  for (const auto& e : j.value("events", nlohmann::json::array())) {
    AnimationEvent event;
    event.time = e.value("time", 0.0f);
    event.functionName = e.value("function", "");
    if (event.functionName.empty() || !std::isfinite(event.time) || event.time < 0)
      throw std::invalid_argument(at + ": an event needs a function and a time >= 0");
    event.argument = ArgumentFromJson(e.value("argument", nlohmann::json()), at);
    s.events.push_back(std::move(event));
  }
  // The stable sort keeps events of equal time in their JSON order, which is the order
  // AdvanceLayer sends them in.
  std::stable_sort(s.events.begin(), s.events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  return s;
}

}  // namespace

// ---- Controller

std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const nlohmann::json& json) {
  if (!json.is_object()) throw std::invalid_argument("an animator controller is a JSON object");
  // Created before the try block so that the catch below can still quote the name, if it was read
  // by then.
  auto c = std::make_shared<AnimatorController>();
  try {
    c->name = json.value("name", "");
    for (const auto& l : json.value("layers", nlohmann::json::array())) {
      AnimatorLayer layer;
      layer.name = l.value("name", "Base Layer");
      std::string where = "controller " + Quoted(c->name) + " layer " + Quoted(layer.name);
      for (const auto& s : l.value("states", nlohmann::json::array()))
        layer.states.push_back(StateFromJson(s, where));
      layer.defaultState = l.value("defaultState", "");
      // An empty default is accepted here; SetController then picks the layer's first state.
      bool known = layer.defaultState.empty() ||
                   std::any_of(layer.states.begin(), layer.states.end(),
                               [&](const AnimatorState& s) { return s.name == layer.defaultState; });
      if (!known) throw std::invalid_argument(where + ": no state named " + Quoted(layer.defaultState));
      c->layers.push_back(std::move(layer));
    }
    if (c->layers.empty()) throw std::invalid_argument("controller " + Quoted(c->name) + " has no layer");
    for (const auto& p : json.value("parameters", nlohmann::json::array())) {
      AnimatorParameter parameter;
      parameter.name = p.value("name", "");
      std::string type = p.value("type", "Bool");
      if (parameter.name.empty() || (type != "Bool" && type != "Trigger"))
        throw std::invalid_argument("controller " + Quoted(c->name) +
                                    ": a parameter needs a name and the type Bool or Trigger");
      parameter.type = type == "Bool" ? AnimatorParameterType::Bool : AnimatorParameterType::Trigger;
      // Read for triggers too, so a trigger with "default": true starts out set.
      parameter.defaultBool = p.value("default", false);
      c->parameters.push_back(std::move(parameter));
    }
  } catch (const nlohmann::json::exception& e) {
    // Wrong JSON types, such as a string for a length, surface as library exceptions and become
    // invalid_argument here. The invalid_argument errors thrown above are not caught and keep
    // their more exact place.
    throw std::invalid_argument("animator controller " + Quoted(c->name) + ": " + e.what());
  }
  return c;
}

// Writes the same keys that FromJson reads, with every field spelled out even when it equals its
// default. Events come out in their stored order, by time for a controller that FromJson built.
nlohmann::json AnimatorController::ToJson() const {
  nlohmann::json layersJson = nlohmann::json::array();
  for (const AnimatorLayer& l : layers) {
    nlohmann::json states = nlohmann::json::array();
    for (const AnimatorState& s : l.states) {
      nlohmann::json events = nlohmann::json::array();
      for (const AnimationEvent& e : s.events)
        events.push_back(
            {{"time", e.time}, {"function", e.functionName}, {"argument", ArgumentToJson(e.argument)}});
      states.push_back(
          {{"name", s.name}, {"length", s.length}, {"loop", s.loop}, {"speed", s.speed}, {"events", events}});
    }
    layersJson.push_back({{"name", l.name}, {"defaultState", l.defaultState}, {"states", states}});
  }
  nlohmann::json params = nlohmann::json::array();
  for (const AnimatorParameter& p : parameters)
    params.push_back({{"name", p.name},
                      {"type", p.type == AnimatorParameterType::Bool ? "Bool" : "Trigger"},
                      {"default", p.defaultBool}});
  return {{"name", name}, {"layers", layersJson}, {"parameters", params}};
}

// ---- State info and calls

bool AnimatorStateInfo::IsName(std::string_view n) const {
  // The empty-name test keeps IsName("") false for a layer that plays nothing.
  return !name.empty() && (n == name || n == fullPath);
}

std::string AnimatorCall::Describe() const {
  std::ostringstream out;
  switch (kind) {
    case AnimatorCallKind::Play:
      out << "Play " << name;
      // The layer is also written when only a time was given, so Play("Walk", -1, 0.5f) reads
      // "Play Walk layer -1 at 0.5". The default time is minus infinity, which is not finite and
      // so is left out.
      if (layer >= 0 || std::isfinite(normalizedTime)) out << " layer " << layer;
      if (std::isfinite(normalizedTime)) out << " at " << normalizedTime;
      break;
    case AnimatorCallKind::SetBool:
      out << "SetBool " << name << (value ? " true" : " false");
      break;
    case AnimatorCallKind::SetTrigger:
      out << "SetTrigger " << name;
      break;
    case AnimatorCallKind::ResetTrigger:
      out << "ResetTrigger " << name;
      break;
  }
  return out.str();
}

// ---- Animator

Animator::Animator(const Animator& other) : Component(other), speed_(other.speed_) {
  // Rebuilds the layers and parameters from the shared controller instead of copying them, which
  // puts the copy back at the default states and values.
  SetController(other.controller_);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  layers_.clear();
  parameters_.clear();
  // Without a controller there are no layers or parameters, so layerCount is 0 and Update does
  // nothing.
  if (!controller_) return;
  for (const AnimatorLayer& l : controller_->layers) {
    LayerState state;
    // With an empty default the null test lets only the first state in. A layer without states
    // keeps a null state, which the other methods treat as playing nothing.
    for (const AnimatorState& s : l.states)
      if (s.name == l.defaultState || (l.defaultState.empty() && state.state == nullptr)) state.state = &s;
    layers_.push_back(state);
  }
  for (const AnimatorParameter& p : controller_->parameters) parameters_.push_back({&p, p.defaultBool});
}

void Animator::SetSpeed(float speed) {
  if (!(speed >= 0) || !std::isfinite(speed))
    throw std::invalid_argument("Animator.speed must be a number >= 0");
  speed_ = speed;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  // Recorded before any check, so a Play that ends in a warning is in calls() too.
  calls_.push_back({AnimatorCallKind::Play, std::string(stateName), false, layer, normalizedTime});
  if (!controller_) {
    Console::Warning("Animator on " + Quoted(name()) + " has no controller to play " + Quoted(stateName));
    return;
  }
  for (std::size_t i = 0; i < controller_->layers.size(); ++i) {
    // A negative layer skips nothing, so the search runs through the layers in order and stops at
    // the first match. A layer number past the end matches none and ends in the warning below.
    if (layer >= 0 && static_cast<std::size_t>(layer) != i) continue;
    const AnimatorLayer& l = controller_->layers[i];
    for (const AnimatorState& s : l.states) {
      if (stateName != s.name && stateName != l.name + "." + s.name) continue;
      LayerState& current = layers_[i];
      current.state = &s;
      // Turns the fraction into seconds: 0.5 in a state of length 2 starts at 1 second. Values
      // outside 0 to 1 are kept as they are; infinities and NaN mean the start.
      current.time = std::isfinite(normalizedTime) ? normalizedTime * s.length : 0;
      // Counted even when the same state is played again, so AdvanceLayer can tell a restart from
      // an undisturbed state.
      ++current.plays;
      return;
    }
  }
  Console::Warning("Animator on " + Quoted(name()) + ": no state " + Quoted(stateName) +
                   (layer >= 0 ? " on layer " + std::to_string(layer) : std::string()));
}

// The type must match as well as the name, so SetBool on a trigger warns and gets null. The
// pointer leads into parameters_ and is good only until SetController rebuilds it.
Animator::ParameterValue* Animator::FindParameter(std::string_view name, AnimatorParameterType type,
                                                  const char* call) {
  for (ParameterValue& p : parameters_)
    if (p.parameter->name == name && p.parameter->type == type) return &p;
  Console::Warning(std::string("Animator.") + call + ": no " +
                   (type == AnimatorParameterType::Bool ? "bool" : "trigger") + " parameter " + Quoted(name) +
                   " on " + Quoted(this->name()));
  return nullptr;
}

void Animator::SetBool(std::string_view name, bool value) {
  calls_.push_back({AnimatorCallKind::SetBool, std::string(name), value});
  if (ParameterValue* p = FindParameter(name, AnimatorParameterType::Bool, "SetBool")) p->value = value;
}

// Unlike SetBool, a read is not recorded, and an unknown name gives false without a warning.
bool Animator::GetBool(std::string_view name) const {
  for (const ParameterValue& p : parameters_)
    if (p.parameter->name == name && p.parameter->type == AnimatorParameterType::Bool) return p.value;
  return false;
}

void Animator::SetTrigger(std::string_view name) {
  calls_.push_back({AnimatorCallKind::SetTrigger, std::string(name)});
  if (ParameterValue* p = FindParameter(name, AnimatorParameterType::Trigger, "SetTrigger")) p->value = true;
}

void Animator::ResetTrigger(std::string_view name) {
  calls_.push_back({AnimatorCallKind::ResetTrigger, std::string(name)});
  if (ParameterValue* p = FindParameter(name, AnimatorParameterType::Trigger, "ResetTrigger"))
    p->value = false;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  for (const ParameterValue& p : parameters_)
    if (p.parameter->name == name && p.parameter->type == AnimatorParameterType::Trigger) return p.value;
  return false;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount())
    throw std::out_of_range("Animator on " + Quoted(name()) + " has no layer " + std::to_string(layer));
  AnimatorStateInfo info;
  const LayerState& l = layers_[static_cast<std::size_t>(layer)];
  // The default info, with its empty name, stands for a layer that plays nothing.
  if (l.state == nullptr) return info;
  info.name = l.state->name;
  info.fullPath = controller_->layers[static_cast<std::size_t>(layer)].name + "." + l.state->name;
  info.length = l.state->length;
  info.loop = l.state->loop;
  // The time is not wrapped at the clip's end: 5 seconds into a state of length 2 gives 2.5,
  // half-way through the third pass. A state that does not loop also grows past 1.
  info.normalizedTime = l.time / l.state->length;
  return info;
}

void Animator::Update(float seconds) {
  if (!(seconds >= 0) || !std::isfinite(seconds))
    throw std::invalid_argument("Animator.Update: the time must be a number >= 0");
  Handle<Animator> self(this);
  // Holding the old controller keeps its address in use, so a new one cannot be mistaken for it in
  // the comparison below.
  std::shared_ptr<const AnimatorController> playing = controller_;
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    AdvanceLayer(i, seconds * speed_);
    // The handle must be tested first, since controller_ cannot be read once the animator is gone.
    // Returning here also avoids advancing a new controller's layers by the old frame.
    if (!self || controller_ != playing) return;  // an event destroyed it or changed its controller
  }
}

void Animator::Update() {
  Update(static_cast<float>(Time::deltaTime()));
}

// Moves the layer's time on, calling the events in [start, end): an event at
// a state's start fires in the first update after Play, each event once per
// pass of the clip.
void Animator::AdvanceLayer(std::size_t layer, float seconds) {
  // This reference dies if an event calls SetController, which rebuilds layers_. That is why the
  // check after each event indexes layers_ afresh.
  LayerState& l = layers_[layer];
  if (l.state == nullptr) return;
  std::shared_ptr<const AnimatorController> keep = controller_;  // the state lives in it
  const AnimatorState& state = *l.state;
  float start = l.time, end = l.time + seconds * state.speed;
  // Stored before the events run, so that a Play made by an event sets the layer's time last and
  // is not overwritten.
  l.time = end;
  if (!(end > start) || state.events.empty()) return;
  std::uint64_t plays = l.plays;
  Handle<Animator> self(this);
  // Whole passes of a looping clip; a frame far longer than the clip fires
  // the events of its last passes only.
  constexpr std::int64_t kMaxPasses = 1000;
  // A state that does not loop has the single pass 0. For a looping state of length 2 moving from
  // 3 to 5, the passes are 1 and 2: an event at 0.5 falls at 2.5, already past, and at 4.5, which
  // fires.
  std::int64_t firstPass = state.loop ? static_cast<std::int64_t>(std::floor(start / state.length)) : 0;
  std::int64_t lastPass = state.loop ? static_cast<std::int64_t>(std::floor(end / state.length)) : 0;
  firstPass = std::max(firstPass, lastPass - kMaxPasses);
  for (std::int64_t pass = firstPass; pass <= lastPass; ++pass) {
    for (const AnimationEvent& e : state.events) {
      float at = static_cast<float>(pass) * state.length + e.time;
      // An event exactly at the end is left to the next update, whose start is that same time, so
      // it is not sent twice.
      if (at < start || at >= end) continue;
      GameObject* object = gameObject();
      if (object->SendMessage(e.functionName, e.argument) == 0 && object->activeInHierarchy())
        Console::Warning("Animator on " + Quoted(name()) + ": no component takes the event " +
                         Quoted(e.functionName) + " of state " + Quoted(state.name));
      // An event that destroyed the animator, replaced its controller or
      // played a state ends this pass.
      if (!self || controller_ != keep || layers_[layer].plays != plays) return;
    }
  }
}

}  // namespace engine
