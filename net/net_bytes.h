// Byte arrays of the game-server connection, and the bounds check every
// (buffer, start, count) triple of the frame codec and the cipher goes through.
//
//   ZuFramework::ByteArray frame = builder.Build(payload, 0, int(payload.size()));
//   ZuFramework::CheckRange(buffer.size(), start, count, "Build");   // throws std::out_of_range
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZuFramework {

using ByteArray = std::vector<std::uint8_t>;

// Refuses a negative start or count, or a range that runs past the buffer.
inline void CheckRange(std::size_t bufferSize, long long start, long long count, const char* what) {
  if (start < 0 || count < 0 || static_cast<unsigned long long>(start) > bufferSize ||
      static_cast<unsigned long long>(count) > bufferSize - static_cast<std::size_t>(start)) {
    throw std::out_of_range(std::string(what) + ": range [" + std::to_string(start) + ", +" +
                            std::to_string(count) + ") lies outside a buffer of " +
                            std::to_string(bufferSize) + " bytes");
  }
}

}  // namespace ZuFramework
