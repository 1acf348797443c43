// How a serialised field of a component is read from an object template's
// JSON and written back: FieldCodec<T> per value type, and the context a
// codec gets (the objects of the tree being made, the engine's templates).
//
//   float speed = value.As<float>();                        // inside a custom field reader
//   engine::Handle<engine::Transform> t = value.As<engine::Handle<engine::Transform>>();
//   nlohmann::json j = out.Encode(engine::Vector3{1, 2, 3});   // [1, 2, 3]
//
// Forms (docs/formats.md, "Object templates"): numbers, booleans, strings;
// vectors, colours and rectangles as arrays of numbers; rotations as Euler
// angles [x, y, z] in degrees (or [x, y, z, w]); curves as {"keys": [[t, v,
// in, out], ...]}; lists as arrays; references into the template as
// {"$ref": "Child/Path"} ("" is the template's root); other templates as
// {"$template": "asset path"}; null for an empty reference.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation_curve.h"
#include "engine/color.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/quaternion.h"
#include "engine/rect.h"
#include "engine/transform.h"
#include "engine/vector.h"

namespace engine {

class Mesh;
class ObjectTemplate;

// A field value that does not fit its field; the message says what was expected.
class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Resolves references while a template is instantiated.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  // The object at a path below the template's root ("" is the root); null when none.
  virtual GameObject* ObjectAt(std::string_view path) const = 0;
  // A template registered with the engine under an asset path; null when none.
  virtual std::shared_ptr<const ObjectTemplate> TemplateAt(std::string_view assetPath) const = 0;
};

// Names objects while live objects are written as a template.
class FieldOutputContext {
 public:
  virtual ~FieldOutputContext() = default;
  // The path of an object below the root being written; none for one outside it.
  virtual std::optional<std::string> PathOf(const GameObject* object) const = 0;
};

template <class T, class Enable = void>
struct FieldCodec;

// One value during reading: its JSON and the context.
class FieldValue {
 public:
  FieldValue(const nlohmann::json& json, const FieldContext& context) : json_(json), context_(context) {}
  const nlohmann::json& json() const { return json_; }
  const FieldContext& context() const { return context_; }
  template <class T>
  T As() const {
    return FieldCodec<T>::Read(*this);
  }
  FieldValue With(const nlohmann::json& other) const { return FieldValue(other, context_); }
  [[noreturn]] void Fail(std::string_view expected) const;

 private:
  const nlohmann::json& json_;
  const FieldContext& context_;
};

// The writing side: encodes values with their codecs.
class FieldOutput {
 public:
  explicit FieldOutput(const FieldOutputContext& context) : context_(context) {}
  const FieldOutputContext& context() const { return context_; }
  template <class T>
  nlohmann::json Encode(const T& value) const {
    return FieldCodec<T>::Write(value, *this);
  }

 private:
  const FieldOutputContext& context_;
};

namespace detail {
// Reads n numbers of an array (n within [min, max]) into out; fails otherwise.
int ReadNumbers(const FieldValue& v, float* out, int min, int max, std::string_view what);
nlohmann::json Numbers(std::initializer_list<float> values);
// The shortest decimal that reads back as the same float, as a JSON number
// (0.1f is written 0.1, not 0.10000000149011612).
nlohmann::json ShortestNumber(float value);
// The reference forms.
GameObject* ReadObjectReference(const FieldValue& v);
nlohmann::json WriteObjectReference(const GameObject* object, const FieldOutput& out);
// The scene object a component handle's object lives on (for writing references).
const GameObject* OwnerOf(const Object* object);
}  // namespace detail

template <>
struct FieldCodec<bool> {
  static bool Read(const FieldValue& v) {
    if (!v.json().is_boolean()) v.Fail("a boolean");
    return v.json().get<bool>();
  }
  static nlohmann::json Write(bool b, const FieldOutput&) { return b; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static T Read(const FieldValue& v) {
    if (!v.json().is_number()) v.Fail("a whole number");
    double d = v.json().get<double>();
    if (std::trunc(d) != d || d < static_cast<double>(std::numeric_limits<T>::min()) ||
        d > static_cast<double>(std::numeric_limits<T>::max())) {
      v.Fail("a whole number within the field's range");
    }
    return v.json().is_number_integer() ? v.json().get<T>() : static_cast<T>(d);
  }
  static nlohmann::json Write(T n, const FieldOutput&) { return n; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static T Read(const FieldValue& v) {
    if (!v.json().is_number()) v.Fail("a number");
    return v.json().get<T>();
  }
  static nlohmann::json Write(T n, const FieldOutput&) {
    if constexpr (std::is_same_v<T, float>) {
      return detail::ShortestNumber(n);
    } else {
      return n;
    }
  }
};

// Enumerations as their numbers.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  using U = std::underlying_type_t<T>;
  static T Read(const FieldValue& v) { return static_cast<T>(FieldCodec<U>::Read(v)); }
  static nlohmann::json Write(T e, const FieldOutput& out) {
    return FieldCodec<U>::Write(static_cast<U>(e), out);
  }
};

template <>
struct FieldCodec<std::string> {
  static std::string Read(const FieldValue& v) {
    if (!v.json().is_string()) v.Fail("a string");
    return v.json().get<std::string>();
  }
  static nlohmann::json Write(const std::string& s, const FieldOutput&) { return s; }
};

template <>
struct FieldCodec<Vector2> {
  static Vector2 Read(const FieldValue& v) {
    float n[2];
    detail::ReadNumbers(v, n, 2, 2, "[x, y]");
    return {n[0], n[1]};
  }
  static nlohmann::json Write(Vector2 a, const FieldOutput&) { return detail::Numbers({a.x, a.y}); }
};

template <>
struct FieldCodec<Vector3> {
  static Vector3 Read(const FieldValue& v) {
    float n[3];
    detail::ReadNumbers(v, n, 3, 3, "[x, y, z]");
    return {n[0], n[1], n[2]};
  }
  static nlohmann::json Write(Vector3 a, const FieldOutput&) { return detail::Numbers({a.x, a.y, a.z}); }
};

template <>
struct FieldCodec<Vector4> {
  static Vector4 Read(const FieldValue& v) {
    float n[4];
    detail::ReadNumbers(v, n, 4, 4, "[x, y, z, w]");
    return {n[0], n[1], n[2], n[3]};
  }
  static nlohmann::json Write(Vector4 a, const FieldOutput&) { return detail::Numbers({a.x, a.y, a.z, a.w}); }
};

// Euler angles [x, y, z] in degrees, or a quaternion [x, y, z, w]; written as Euler angles.
template <>
struct FieldCodec<Quaternion> {
  static Quaternion Read(const FieldValue& v);
  static nlohmann::json Write(Quaternion q, const FieldOutput& out);
};

// [r, g, b] or [r, g, b, a], channels 0..1.
template <>
struct FieldCodec<Color> {
  static Color Read(const FieldValue& v) {
    float n[4] = {0, 0, 0, 1};
    detail::ReadNumbers(v, n, 3, 4, "[r, g, b, a]");
    return {n[0], n[1], n[2], n[3]};
  }
  static nlohmann::json Write(Color c, const FieldOutput&) { return detail::Numbers({c.r, c.g, c.b, c.a}); }
};

// [r, g, b] or [r, g, b, a], channels 0..255.
template <>
struct FieldCodec<Color32> {
  static Color32 Read(const FieldValue& v);
  static nlohmann::json Write(Color32 c, const FieldOutput&) { return {c.r, c.g, c.b, c.a}; }
};

template <>
struct FieldCodec<Rect> {
  static Rect Read(const FieldValue& v) {
    float n[4];
    detail::ReadNumbers(v, n, 4, 4, "[x, y, width, height]");
    return {n[0], n[1], n[2], n[3]};
  }
  static nlohmann::json Write(const Rect& r, const FieldOutput&) {
    return detail::Numbers({r.x, r.y, r.width, r.height});
  }
};

// {"keys": [[time, value, inTangent, outTangent], ...], "preWrapMode": n, "postWrapMode": n},
// or the key array alone.
template <>
struct FieldCodec<AnimationCurve> {
  static AnimationCurve Read(const FieldValue& v);
  static nlohmann::json Write(const AnimationCurve& c, const FieldOutput& out);
};

template <class T, class A>
struct FieldCodec<std::vector<T, A>> {
  static std::vector<T, A> Read(const FieldValue& v) {
    if (!v.json().is_array()) v.Fail("an array");
    std::vector<T, A> out;
    out.reserve(v.json().size());
    for (const auto& item : v.json()) out.push_back(v.With(item).template As<T>());
    return out;
  }
  static nlohmann::json Write(const std::vector<T, A>& list, const FieldOutput& out) {
    nlohmann::json j = nlohmann::json::array();
    for (const auto& item : list) j.push_back(out.Encode(item));
    return j;
  }
};

template <class T>
struct FieldCodec<std::optional<T>> {
  static std::optional<T> Read(const FieldValue& v) {
    if (v.json().is_null()) return std::nullopt;
    return v.template As<T>();
  }
  static nlohmann::json Write(const std::optional<T>& o, const FieldOutput& out) {
    return o ? out.Encode(*o) : nlohmann::json(nullptr);
  }
};

// A reference into the template: the object itself, its transform, or its
// first component of type T. null reads as an empty handle; a reference to an
// object that lacks a T is an error.
template <class T>
struct FieldCodec<Handle<T>> {
  static Handle<T> Read(const FieldValue& v) {
    GameObject* object = detail::ReadObjectReference(v);
    if (object == nullptr) return {};
    if constexpr (std::is_same_v<T, GameObject>) {
      return Handle<T>(object);
    } else {
      T* found = FindOn(object);
      if (found == nullptr) v.Fail("a reference to an object that has the referenced component");
      return Handle<T>(found);
    }
  }
  static nlohmann::json Write(const Handle<T>& h, const FieldOutput& out) {
    return detail::WriteObjectReference(detail::OwnerOf(h.Get()), out);
  }

 private:
  static T* FindOn(GameObject* object) {
    if constexpr (std::is_same_v<T, Transform>) {
      return object->transform();
    } else {
      return object->GetComponent<T>();
    }
  }
};

// Another template, by the asset path it is registered under; an unknown
// path reads as none (a missing reference) with a warning line.
template <>
struct FieldCodec<std::shared_ptr<const ObjectTemplate>> {
  static std::shared_ptr<const ObjectTemplate> Read(const FieldValue& v);
  static nlohmann::json Write(const std::shared_ptr<const ObjectTemplate>& t, const FieldOutput& out);
};

// A mesh written inline: {"name", "vertices": [[x, y, z], ...], "triangles":
// [i, ...]}; null for none. A triangle that names no vertex is a FieldError.
template <>
struct FieldCodec<std::shared_ptr<const Mesh>> {
  static std::shared_ptr<const Mesh> Read(const FieldValue& v);
  static nlohmann::json Write(const std::shared_ptr<const Mesh>& mesh, const FieldOutput& out);
};

}  // namespace engine
