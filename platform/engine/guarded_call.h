// Runs an engine callback so that an exception escaping it is written to the
// console (type and message) and the caller goes on. Internal to the engine.
//
//   detail::Guarded([&] { component->Update(); });
#pragma once

#include <exception>

#include "engine/console.h"

namespace engine::detail {

template <class F>
void Guarded(F&& call) {
  try {
    call();
  } catch (...) {
    Console::Exception(std::current_exception());
  }
}

}  // namespace engine::detail
