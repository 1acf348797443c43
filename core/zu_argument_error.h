// The error a framework helper raises for a bad argument: the message, plus
// the name of the argument it concerns.
//
//   throw ZuArgumentError("DateTime value may not be before the epoch", "dateTime");
//   catch (const ZuArgumentError& e) { e.ParamName(); }   // "dateTime"
#pragma once

#include <stdexcept>
#include <string>

namespace ZuFramework {

class ZuArgumentError : public std::invalid_argument {
 public:
  ZuArgumentError(const std::string& message, std::string paramName)
      : std::invalid_argument(message), paramName_(std::move(paramName)) {}
  const std::string& ParamName() const { return paramName_; }

 private:
  std::string paramName_;
};

}  // namespace ZuFramework
