// KeyBoardSimulator: the desktop authoring tool's key presses sent to the
// system's keyboard input. Only Windows has that function; here every call
// fails with a clear error.
//
//   ZuFramework::KeyBoardSimulator::SimulatorKey(0x20, ZuFramework::SimulatorType::Down);   // throws here
#pragma once

#include <cstdint>
#include <memory>

#include "engine/component.h"
#include "scene/map_types.h"

namespace ZuFramework {

class KeyBoardSimulator : public engine::Component {
 public:
  // std::runtime_error: "not supported on this platform".
  static void SimulatorKey(std::uint8_t key, SimulatorType st);
  std::unique_ptr<engine::Component> Clone() const override { return CloneOf(*this); }
};

}  // namespace ZuFramework
