// Value helpers for the scripts: the math of Engine.Vector2, Engine.Vector3,
// Engine.Quaternion and Engine.Color over the base script's value tables,
// Engine.AnimationCurve, Engine.Random and the Engine.WrapMode numbers.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/color.h"
#include "engine/lua/lua_api_parts.h"
#include "engine/lua/lua_values.h"
#include "engine/quaternion.h"
#include "engine/random.h"
#include "engine/vector.h"
#include "lua/class_builder.h"

namespace engine::lua_api {

namespace {

// Class tables that carry only static members.
struct Vector2Api {};
struct Vector3Api {};
struct QuaternionApi {};
struct ColorApi {};
struct RandomApi {};

// Registers functions that take vectors as arguments, since the vectors themselves are the base
// script's tables and not objects of these classes. Constants are properties, read without
// parentheses, as in Engine.Vector3.zero.
void RegisterVectors(lua::LuaState& state) {
  // Magnitude is a member in C++, so a lambda turns it into a function of one vector; the rest
  // already are static functions.
  lua::ClassBuilder<Vector2Api>(state, "Engine.Vector2")
      .StaticProperty("zero", [] { return Vector2::zero(); })
      .StaticProperty("one", [] { return Vector2::one(); })
      .StaticMethod("Dot", &Vector2::Dot)
      .StaticMethod("Distance", &Vector2::Distance)
      .StaticMethod("Normalize", &Vector2::Normalize)
      .StaticMethod("Lerp", &Vector2::Lerp)
      .StaticMethod("LerpUnclamped", &Vector2::LerpUnclamped)
      .StaticMethod("MoveTowards", &Vector2::MoveTowards)
      .StaticMethod("Angle", &Vector2::Angle)
      .StaticMethod("Magnitude", [](Vector2 v) { return v.magnitude(); });
  // Has everything Engine.Vector2 has, plus the six directions and Cross, Scale and Project.
  lua::ClassBuilder<Vector3Api>(state, "Engine.Vector3")
      .StaticProperty("zero", [] { return Vector3::zero(); })
      .StaticProperty("one", [] { return Vector3::one(); })
      .StaticProperty("up", [] { return Vector3::up(); })
      .StaticProperty("down", [] { return Vector3::down(); })
      .StaticProperty("left", [] { return Vector3::left(); })
      .StaticProperty("right", [] { return Vector3::right(); })
      .StaticProperty("forward", [] { return Vector3::forward(); })
      .StaticProperty("back", [] { return Vector3::back(); })
      .StaticMethod("Dot", &Vector3::Dot)
      .StaticMethod("Cross", &Vector3::Cross)
      .StaticMethod("Distance", &Vector3::Distance)
      .StaticMethod("Normalize", &Vector3::Normalize)
      .StaticMethod("Lerp", &Vector3::Lerp)
      .StaticMethod("LerpUnclamped", &Vector3::LerpUnclamped)
      .StaticMethod("MoveTowards", &Vector3::MoveTowards)
      .StaticMethod("Scale", &Vector3::Scale)
      .StaticMethod("Project", &Vector3::Project)
      .StaticMethod("Angle", &Vector3::Angle)
      .StaticMethod("Magnitude", [](Vector3 v) { return v.magnitude(); });
}

// Rotations follow the same pattern: static functions over quaternion values, with EulerAngles as
// the function form of a C++ member.
void RegisterRotations(lua::LuaState& state) {
  // Euler is registered twice so that scripts may pass three angles or one vector; the lambdas
  // pick the C++ overload, whose bare address would be ambiguous. LookRotation needs its default
  // up vector stated here, because a function pointer does not carry default arguments, and
  // scripts call it with the direction alone.
  lua::ClassBuilder<QuaternionApi>(state, "Engine.Quaternion")
      .StaticProperty("identity", [] { return Quaternion::identity(); })
      .StaticMethod("Euler", [](float x, float y, float z) { return Quaternion::Euler(x, y, z); })
      .StaticMethod("Euler", [](Vector3 angles) { return Quaternion::Euler(angles); })
      .StaticMethod("AngleAxis", &Quaternion::AngleAxis)
      .StaticMethod("LookRotation", &Quaternion::LookRotation, lua::Defaults(Vector3::up()))
      .StaticMethod("FromToRotation", &Quaternion::FromToRotation)
      .StaticMethod("Slerp", &Quaternion::Slerp)
      .StaticMethod("SlerpUnclamped", &Quaternion::SlerpUnclamped)
      .StaticMethod("Lerp", &Quaternion::Lerp)
      .StaticMethod("Inverse", &Quaternion::Inverse)
      .StaticMethod("Normalize", &Quaternion::Normalize)
      .StaticMethod("Dot", &Quaternion::Dot)
      .StaticMethod("Angle", &Quaternion::Angle)
      .StaticMethod("EulerAngles", [](Quaternion q) { return q.eulerAngles(); });
}

// Named colours are read-only properties; Lerp and ToBytes take colour values as arguments.
void RegisterColors(lua::LuaState& state) {
  lua::ClassBuilder<ColorApi>(state, "Engine.Color")
      .StaticProperty("white", [] { return Color::white(); })
      .StaticProperty("black", [] { return Color::black(); })
      .StaticProperty("clear", [] { return Color::clear(); })
      .StaticProperty("red", [] { return Color::red(); })
      .StaticProperty("green", [] { return Color::green(); })
      .StaticProperty("blue", [] { return Color::blue(); })
      .StaticProperty("gray", [] { return Color::gray(); })
      .StaticMethod("Lerp", &Color::Lerp)
      // The 8-bit channels (0..255) of a colour, clamped and rounded half to even.
      .StaticMethod("ToBytes", [](Color c) {
        // ToColor32 does the clamping and rounding: (1, 0.5, 0, 1) gives 255, 128, 0, 255.
        Color32 b = c.ToColor32();
        // Widened to int so the script gets a list of numbers, in the order red, green, blue,
        // alpha.
        return std::vector<int>{b.r, b.g, b.b, b.a};
      });
}

// Unlike the other helpers, a curve is an object that scripts create, keep and change, so this
// class has constructors and instance members. The keys getter returns a copy: editing that list
// leaves the curve alone until the script assigns the whole list back, which goes through SetKeys.
// AddKey and RemoveKey work on the curve itself.
void RegisterCurves(lua::LuaState& state) {
  lua::ClassBuilder<AnimationCurve>(state, "Engine.AnimationCurve")
      .Constructor<>()
      .Constructor<std::vector<Keyframe>>()
      .StaticMethod("Linear",
                    [](float t0, float v0, float t1, float v1) {
                      // The C++ factory returns a curve by value. Putting it in a shared_ptr gives
                      // the script an object whose lifetime does not depend on this call.
                      return std::make_shared<AnimationCurve>(AnimationCurve::Linear(t0, v0, t1, v1));
                    })
      .StaticMethod("EaseInOut",
                    [](float t0, float v0, float t1, float v1) {
                      return std::make_shared<AnimationCurve>(AnimationCurve::EaseInOut(t0, v0, t1, v1));
                    })
      .StaticMethod("Constant",
                    [](float t0, float t1, float v) {
                      // The argument order differs from the two factories above: both times come
                      // first, then the single value.
                      return std::make_shared<AnimationCurve>(AnimationCurve::Constant(t0, t1, v));
                    })
      .Method("Evaluate", &AnimationCurve::Evaluate)
      // Index from 0, as the curve counts its keys; -1 when a key of that time exists.
      .Method("AddKey", [](AnimationCurve& c, float time, float value) { return c.AddKey(time, value); })
      .Method("AddKey", [](AnimationCurve& c, Keyframe key) { return c.AddKey(key); })
      .Method("RemoveKey", [](AnimationCurve& c, std::size_t index) { c.RemoveKey(index); })
      .Property("length", [](const AnimationCurve& c) { return static_cast<double>(c.length()); })
      .Property(
          "keys", [](const AnimationCurve& c) { return c.keys(); },
          [](AnimationCurve& c, std::vector<Keyframe> keys) { c.SetKeys(std::move(keys)); })
      .Property("preWrapMode", &AnimationCurve::preWrapMode, &AnimationCurve::SetPreWrapMode)
      .Property("postWrapMode", &AnimationCurve::postWrapMode, &AnimationCurve::SetPostWrapMode);

  // Engine.WrapMode.Loop and friends, as numbers.
  lua_State* L = state.L();
  // Reserves no array slots and six named ones, one for each mode below. The sizes are a hint, so
  // a longer list would still work.
  lua_createtable(L, 0, 6);  // Stack: modes
  // The modes are listed by hand instead of counted, so their numbers may have gaps. A new mode
  // must be added here to be visible to scripts.
  for (auto [name, mode] :
       {std::pair{"Default", WrapMode::Default}, std::pair{"Once", WrapMode::Once},
        std::pair{"Clamp", WrapMode::Clamp}, std::pair{"Loop", WrapMode::Loop},
        std::pair{"PingPong", WrapMode::PingPong}, std::pair{"ClampForever", WrapMode::ClampForever}}) {
    lua_pushnumber(L, static_cast<int>(mode));  // Stack: modes, number
    // Pops the number, so each round starts with the table on top again.
    lua_setfield(L, -2, name);                  // Stack: modes
  }
  // Takes the table off the stack, which leaves the stack as it was before the table was made.
  state.SetGlobalFromTop("Engine.WrapMode");  // Stack: (empty)
}

// Range and RangeInt have separate names because LuaJIT has one number type for both, so the
// arguments could not tell a float call from an integer one. InitState makes the sequence
// repeatable: the same seed gives the same next draw. A negative seed is accepted and wraps to
// unsigned, so -1 becomes 2^64 - 1.
void RegisterRandom(lua::LuaState& state) {
  lua::ClassBuilder<RandomApi>(state, "Engine.Random")
      .StaticProperty("value", [] { return Random::value(); })
      .StaticMethod("Range", [](float min, float max) { return Random::Range(min, max); })
      .StaticMethod("RangeInt", [](int min, int max) { return Random::RangeInt(min, max); })
      .StaticMethod("InitState",
                    [](std::int64_t seed) { Random::InitState(static_cast<std::uint64_t>(seed)); });
}

}  // namespace

// The one function here visible outside the file; it puts all the value helpers into the given Lua
// state.
void RegisterValues(lua::LuaState& state) {
  RegisterVectors(state);
  RegisterRotations(state);
  RegisterColors(state);
  RegisterCurves(state);
  RegisterRandom(state);
}

}  // namespace engine::lua_api
