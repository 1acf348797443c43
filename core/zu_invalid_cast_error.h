// The error of a typed read that finds a value of another type (a cached
// preference, a lazy value).
//
//   throw ZuInvalidCastError("\"Volume\" holds an int, read as a float");
//   catch (const ZuInvalidCastError& e) { ... }   // a Lua error for the scripts
#pragma once

#include <stdexcept>

namespace ZuFramework {

class ZuInvalidCastError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace ZuFramework
