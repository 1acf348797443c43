// The kit's log levels and the display texts of enumeration members. The
// numbers differ from the framework's: there is no 3, and EVENT ranks above
// WARN, so event lines pass a warning threshold.
//
//   EnumExtensions::GetName(ZuLogLevel::WARN);          // "WARN"
//   EnumExtensions::GetDescription(ZuLogLevel::WARN);   // "Warning"
//   auto all = EnumExtensions::GetDescriptions<ZuLogLevel>();
//
// An enumeration takes part by specialising ZuEnumTraits<T> with its members
// in declaration order.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace Zuvanti::Tessel::Core {

enum class ZuLogLevel : std::int32_t {
  DEBUG = 1,
  INFO = 2,
  WARN = 4,
  EVENT = 5,
  ERROR = 6,
};

template <class T>
struct ZuEnumMember {
  std::string_view name;
  T value;
  std::string_view wireName;     // empty: none (the name on the wire, for schema enumerations)
  std::string_view description;  // empty: none
};

// Specialise with `static std::span<const ZuEnumMember<T>> Members();`.
template <class T>
struct ZuEnumTraits;

template <>
struct ZuEnumTraits<ZuLogLevel> {
  static std::span<const ZuEnumMember<ZuLogLevel>> Members();
};

template <class T>
concept ZuDescribedEnum = std::is_enum_v<T> && requires {
  ZuEnumTraits<T>::Members();
};

struct EnumExtensions {
  // The member name. A value without a member is std::invalid_argument
  // naming "val".
  template <ZuDescribedEnum T>
  static std::string GetName(T value) {
    return std::string(Find(value).name);
  }

  // The member's wire name, else its description, else its name.
  template <ZuDescribedEnum T>
  static std::string GetDescription(T value) {
    return std::string(DescriptionOf(Find(value)));
  }

  // Every value of T with its description.
  template <ZuDescribedEnum T>
  static std::map<T, std::string> GetDescriptions() {
    std::map<T, std::string> out;
    for (const auto& m : ZuEnumTraits<T>::Members()) out.emplace(m.value, std::string(DescriptionOf(m)));
    return out;
  }
  template <ZuDescribedEnum T>
  static std::map<T, std::string> GetDescriptions(T) {
    return GetDescriptions<T>();
  }

  // For the log line: the description without copying, or empty for a value
  // without a member.
  template <ZuDescribedEnum T>
  static std::string_view DescriptionOrEmpty(T value) {
    for (const auto& m : ZuEnumTraits<T>::Members())
      if (m.value == value) return DescriptionOf(m);
    return {};
  }

 private:
  template <class T>
  static std::string_view DescriptionOf(const ZuEnumMember<T>& m) {
    if (!m.wireName.empty()) return m.wireName;
    if (!m.description.empty()) return m.description;
    return m.name;
  }
  template <class T>
  static const ZuEnumMember<T>& Find(T value) {
    for (const auto& m : ZuEnumTraits<T>::Members())
      if (m.value == value) return m;
    throw std::invalid_argument("val: " + std::to_string(static_cast<long long>(value)) +
                                " is not a member of the enumeration");
  }
};

}  // namespace Zuvanti::Tessel::Core
