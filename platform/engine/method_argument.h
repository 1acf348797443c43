// The one optional argument of a call by method name (SendMessage, Invoke,
// animation events, messages from the Android side): nothing, a flag, a
// whole number, a number, a text or an engine object.
//
//   gameObject->SendMessage("OnAdLoaded", std::string("rewarded"));
//   gameObject->SendMessage("OnTick", engine::MethodArgument(3));
//   std::string shown = engine::DescribeArgument(argument);   // "whole number 3"
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace engine {

class Object;

using MethodArgument = std::variant<std::monostate, bool, std::int64_t, double, std::string, Object*>;

// The argument's kind and value, for error lines.
std::string DescribeArgument(const MethodArgument& argument);

}  // namespace engine
