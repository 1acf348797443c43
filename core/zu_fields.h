// Field lists of record classes (settings sections, plugin configurations):
// a class names each public member once, and the YAML reader and the JSON
// writer walk that list.
//
//   struct Pair {
//     std::optional<std::string> Text, Value;
//     static auto ZuFields() { return std::make_tuple(ZuFieldOf("Text", &Pair::Text), ZuFieldOf("Value",
//     &Pair::Value)); }
//   };
//   Pair p; ZuReadYaml(YAML::Load("Text: a"), p);     // keys match member names exactly
//   std::string json = ZuToJson(p).dump();             // {"Text":"a","Value":null}
//
// Text, lists and maps are optional (a YAML null or "~" reads as none, JSON
// writes null); bool, int and float need a scalar. Maps go from text to any
// readable value (ZuTextMap, ZuTextListMap, ZuNumberMap) and keep the
// document's order. A 2D vector is [x, y] or {x: , y: }; an 8-bit colour is
// [r, g, b] or [r, g, b, a] of whole numbers 0..255. Keys without a member are
// ignored; members without a key keep their initial values.
#pragma once

#include <yaml-cpp/yaml.h>

#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/color.h"
#include "engine/vector.h"

namespace ZuFramework {

// Maps from text that keep the document's order.
template <class V>
using ZuMap = nlohmann::ordered_map<std::string, V>;
using ZuTextMap = ZuMap<std::string>;
using ZuTextListMap = ZuMap<std::vector<std::string>>;
using ZuNumberMap = ZuMap<float>;

template <class C, class M>
struct ZuField {
  std::string_view name;
  M C::*member;
  bool readFromYaml = true;   // false: written to JSON only (derived values)
  bool writtenToJson = true;  // false: read from YAML only (kept out of the JSON text)
};

template <class C, class M>
constexpr ZuField<C, M> ZuFieldOf(std::string_view name, M C::*member) {
  return {name, member, true, true};
}
// A member the JSON writer shows but the YAML reader never sets.
template <class C, class M>
constexpr ZuField<C, M> ZuDerivedFieldOf(std::string_view name, M C::*member) {
  return {name, member, false, true};
}
// A member the YAML reader sets but the JSON writer leaves out (a section's
// part that the JSON text handed to others must not carry).
template <class C, class M>
constexpr ZuField<C, M> ZuYamlOnlyFieldOf(std::string_view name, M C::*member) {
  return {name, member, true, false};
}

template <class T>
concept ZuHasFields = requires {
  T::ZuFields();
};

// A section value that does not fit the member it is read into.
class ZuYamlReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsTextKeyedMap : std::false_type {};
template <class V>
struct IsTextKeyedMap<ZuMap<V>> : std::true_type {};

inline std::string Where(std::string_view path) {
  return path.empty() ? std::string("the value") : std::string(path);
}

inline const std::string& Scalar(const YAML::Node& node, std::string_view path, std::string_view what) {
  if (!node.IsScalar())
    throw ZuYamlReadError("cannot read " + Where(path) + " as " + std::string(what) + ": not a scalar");
  return node.Scalar();
}

template <class T>
void Read(const YAML::Node& node, T& out, const std::string& path);

template <class T>
void ReadValue(const YAML::Node& node, T& out, const std::string& path) {
  if constexpr (std::is_same_v<T, std::string>) {
    out = Scalar(node, path, "text");
  } else if constexpr (std::is_same_v<T, bool>) {
    const std::string& s = Scalar(node, path, "bool");
    std::string lower;
    for (char c : s) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true")
      out = true;
    else if (lower == "false")
      out = false;
    else
      throw ZuYamlReadError("cannot read " + Where(path) + " as bool: '" + s + "'");
  } else if constexpr (std::is_integral_v<T>) {
    const std::string& s = Scalar(node, path, "int");
    T v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size())
      throw ZuYamlReadError("cannot read " + Where(path) + " as int: '" + s + "'");
    out = v;
  } else if constexpr (std::is_floating_point_v<T>) {
    const std::string& s = Scalar(node, path, "float");
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size())
      throw ZuYamlReadError("cannot read " + Where(path) + " as float: '" + s + "'");
    out = static_cast<T>(v);
  } else if constexpr (IsVector<T>::value) {
    if (!node.IsSequence())
      throw ZuYamlReadError("cannot read " + Where(path) + " as a list: not a sequence");
    T list;
    std::size_t i = 0;
    for (const auto& item : node) {
      typename T::value_type v{};
      Read(item, v, path + "[" + std::to_string(i++) + "]");
      list.push_back(std::move(v));
    }
    out = std::move(list);
  } else if constexpr (IsTextKeyedMap<T>::value) {
    if (!node.IsMap()) throw ZuYamlReadError("cannot read " + Where(path) + " as a map: not a mapping");
    T map;
    for (const auto& entry : node) {
      const std::string key = Scalar(entry.first, path, "a key");
      typename T::mapped_type v{};
      Read(entry.second, v, path + "." + key);
      map[key] = std::move(v);
    }
    out = std::move(map);
  } else if constexpr (std::is_same_v<T, engine::Vector2>) {
    float x = 0, y = 0;
    if (node.IsSequence() && node.size() == 2) {
      Read(node[0], x, path + "[0]");
      Read(node[1], y, path + "[1]");
    } else if (node.IsMap() && node["x"].IsDefined() && node["y"].IsDefined()) {
      Read(node["x"], x, path + ".x");
      Read(node["y"], y, path + ".y");
    } else {
      throw ZuYamlReadError("cannot read " + Where(path) + " as a 2D vector: not [x, y] or {x, y}");
    }
    out = engine::Vector2{x, y};
  } else if constexpr (std::is_same_v<T, engine::Color32>) {
    if (!node.IsSequence() || node.size() < 3 || node.size() > 4)
      throw ZuYamlReadError("cannot read " + Where(path) + " as a colour: not [r, g, b] or [r, g, b, a]");
    int c[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < node.size(); ++i) {
      Read(node[i], c[i], path + "[" + std::to_string(i) + "]");
      if (c[i] < 0 || c[i] > 255)
        throw ZuYamlReadError("cannot read " + Where(path) + ": channels are 0..255");
    }
    out = engine::Color32{static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                          static_cast<std::uint8_t>(c[2]), static_cast<std::uint8_t>(c[3])};
  } else if constexpr (ZuHasFields<T>) {
    if (!node.IsMap()) throw ZuYamlReadError("cannot read " + Where(path) + " as an object: not a mapping");
    std::apply(
        [&](const auto&... field) {
          (
              [&] {
                if (!field.readFromYaml) return;
                const YAML::Node& cnode = node;
                const YAML::Node child = cnode[std::string(field.name)];
                if (!child.IsDefined()) return;
                Read(child, out.*(field.member),
                     path.empty() ? std::string(field.name) : path + "." + std::string(field.name));
              }(),
              ...);
        },
        T::ZuFields());
  } else {
    static_assert(sizeof(T) == 0, "no YAML reading for this member type");
  }
}

template <class T>
void Read(const YAML::Node& node, T& out, const std::string& path) {
  if constexpr (IsOptional<T>::value) {
    if (node.IsNull()) {
      out.reset();
      return;
    }
    // Start from the current value so an object keeps its initial members.
    typename T::value_type v = out ? typename T::value_type(*out) : typename T::value_type{};
    ReadValue(node, v, path);
    out = std::move(v);
  } else {
    if (node.IsNull()) {
      if constexpr (std::is_arithmetic_v<T>) {
        throw ZuYamlReadError("cannot read " + Where(path) + ": null where a value is needed");
      } else {
        out = T{};
        return;
      }
    }
    ReadValue(node, out, path);
  }
}

inline nlohmann::ordered_json FloatJson(float f) {
  // The float's shortest text, so 0.1f is written 0.1.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  *end = '\0';
  return std::strtod(buf, nullptr);
}

template <class T>
nlohmann::ordered_json Json(const T& v) {
  if constexpr (IsOptional<T>::value) {
    return v ? Json(*v) : nlohmann::ordered_json(nullptr);
  } else if constexpr (std::is_same_v<T, float>) {
    return FloatJson(v);
  } else if constexpr (std::is_same_v<T, std::string> || std::is_arithmetic_v<T>) {
    return nlohmann::ordered_json(v);
  } else if constexpr (IsVector<T>::value) {
    auto arr = nlohmann::ordered_json::array();
    for (const auto& item : v) arr.push_back(Json(item));
    return arr;
  } else if constexpr (IsTextKeyedMap<T>::value) {
    auto obj = nlohmann::ordered_json::object();
    for (const auto& [k, val] : v) obj[k] = Json(val);
    return obj;
  } else if constexpr (std::is_same_v<T, engine::Vector2>) {
    return nlohmann::ordered_json::array({FloatJson(v.x), FloatJson(v.y)});
  } else if constexpr (std::is_same_v<T, engine::Color32>) {
    return nlohmann::ordered_json::array({int{v.r}, int{v.g}, int{v.b}, int{v.a}});
  } else if constexpr (ZuHasFields<T>) {
    auto obj = nlohmann::ordered_json::object();
    std::apply(
        [&](const auto&... field) {
          ((field.writtenToJson ? void(obj[std::string(field.name)] = Json(v.*(field.member))) : void()),
           ...);
        },
        T::ZuFields());
    return obj;
  } else {
    static_assert(sizeof(T) == 0, "no JSON writing for this member type");
  }
}

}  // namespace detail

// Reads a YAML mapping into an object whose class lists its fields.
template <ZuHasFields T>
void ZuReadYaml(const YAML::Node& node, T& out) {
  detail::Read(node, out, "");
}

// Every listed member in declaration order (but the YAML-only ones); none is
// written as null.
template <ZuHasFields T>
nlohmann::ordered_json ZuToJson(const T& value) {
  return detail::Json(value);
}

}  // namespace ZuFramework
