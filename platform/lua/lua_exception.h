// Errors crossing the boundary between the host and Lua.
//
//   try { fn->Call(1); } catch (const lua::LuaException& e) { log(e.message(), e.traceback()); }
//
// A Lua error raised during a direct host call (a reference call, running a
// file or string, a require) becomes LuaException; what() holds the message
// followed by the Lua traceback. A host value that cannot be converted to or
// from Lua is ConversionError; inside a bound function it becomes a Lua error.
#pragma once

#include <stdexcept>
#include <string>

namespace lua {

class LuaException : public std::runtime_error {
 public:
  LuaException(std::string message, std::string traceback);

  // The Lua error value as text, without the traceback.
  const std::string& message() const { return message_; }
  // "stack traceback:" and its lines; empty when none was taken.
  const std::string& traceback() const { return traceback_; }

 private:
  std::string message_;
  std::string traceback_;
};

class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace lua
