// The logger's levels and the display texts of enumeration members.
//
//   ZuFramework::EnumExtensions::GetName(ZuLogLevel::WARN);         // "WARN"
//   ZuFramework::EnumExtensions::GetDescription(ZuLogLevel::WARN);  // "Warning"
//
// Enumerations take part by specialising ZuEnumMembers<T> with their members
// in declaration order (name, value and optional display text).
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ZuFramework {

// WARN (3) sits below EVENT (4): an event line passes a warning threshold.
enum class ZuLogLevel : int {
  INVALID = 0,
  DEBUG = 1,
  INFO = 2,
  WARN = 3,
  EVENT = 4,
  ERROR = 5,
  MAX_LEVEL = 5,
};

template <class T>
struct ZuEnumMember {
  std::string_view name;
  T value;
  std::string_view description;  // empty: the member has none
};

// Specialise with `static const std::vector<ZuEnumMember<T>>& Members()` and
// `static constexpr std::string_view Name`.
template <class T>
struct ZuEnumMembers;

template <>
struct ZuEnumMembers<ZuLogLevel> {
  static constexpr std::string_view Name = "ZuLogLevel";
  static const std::vector<ZuEnumMember<ZuLogLevel>>& Members();
};

template <class T>
concept ZuDescribedEnum = std::is_enum_v<T> && requires {
  ZuEnumMembers<T>::Members();
};

struct EnumExtensions {
  // The member name of the value; the first member when two share it. A value
  // without a member is refused with std::invalid_argument naming "val".
  template <ZuDescribedEnum T>
  static std::string GetName(T value) {
    for (const auto& m : ZuEnumMembers<T>::Members())
      if (m.value == value) return std::string(m.name);
    throw std::invalid_argument("val: " + std::to_string(static_cast<long long>(value)) +
                                " is not a member of " + std::string(ZuEnumMembers<T>::Name));
  }

  // The member's description when it has one, else its name.
  template <ZuDescribedEnum T>
  static std::string GetDescription(T value) {
    const std::string name = GetName(value);
    for (const auto& m : ZuEnumMembers<T>::Members())
      if (m.name == name) return std::string(m.description.empty() ? m.name : m.description);
    return name;
  }

  // Every member value with its display text; two members sharing a value
  // cannot be mapped (std::invalid_argument).
  template <ZuDescribedEnum T>
  static std::map<T, std::string> GetDescriptions() {
    std::map<T, std::string> out;
    for (const auto& m : ZuEnumMembers<T>::Members()) {
      if (!out.emplace(m.value, std::string(m.description.empty() ? m.name : m.description)).second)
        throw std::invalid_argument("An item with the same key has already been added: " +
                                    std::string(m.name));
    }
    return out;
  }
};

}  // namespace ZuFramework
