#include "editor/editor_json.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace ZuFramework::Editor {

namespace {

[[noreturn]] void WrongType(const char* key, const char* wanted, const Json& value) {
  throw std::runtime_error(std::string("member \"") + key + "\" must be " + wanted + ", not " +
                           value.type_name() + " " + value.dump());
}

}  // namespace

void RequireRecord(const Json& j, const char* what) {
  if (!j.is_object())
    throw std::runtime_error(std::string(what) + " must be a JSON object, not " + j.type_name());
}

const Json* FindMember(const Json& j, const char* key) {
  RequireRecord(j, "a record");
  const auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

int ReadInt(const Json& value, const char* key) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n <= static_cast<std::uint64_t>(kMax)) return static_cast<int>(n);
  } else if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (n >= kMin && n <= kMax) return static_cast<int>(n);
  } else if (value.is_number_float()) {
    // A whole number written with a fraction part (3.0) is still a whole number.
    const double n = value.get<double>();
    if (std::trunc(n) == n && n >= kMin && n <= kMax) return static_cast<int>(n);
  }
  WrongType(key, "a 32-bit whole number", value);
}

bool ReadBool(const Json& value, const char* key) {
  if (!value.is_boolean()) WrongType(key, "true or false", value);
  return value.get<bool>();
}

std::string ReadString(const Json& value, const char* key) {
  if (!value.is_string()) WrongType(key, "a string", value);
  return value.get<std::string>();
}

}  // namespace ZuFramework::Editor
