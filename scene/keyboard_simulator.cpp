/*
 * Turns every key request into a std::runtime_error whose text gives the key code and the state as
 * decimal numbers.
 */
#include "scene/keyboard_simulator.h"

#include <stdexcept>
#include <string>

namespace ZuFramework {

void KeyBoardSimulator::SimulatorKey(std::uint8_t key, SimulatorType st) {
  throw std::runtime_error("KeyBoardSimulator.SimulatorKey(" + std::to_string(key) + ", " +
                           std::to_string(static_cast<int>(st)) +
                           "): the system keyboard event is not supported on this platform");
}

}  // namespace ZuFramework
