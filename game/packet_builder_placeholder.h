// Stand-in for the game-server frame codec's registration until the
// connection library registers the real PacketBuilder: the same names,
// interface and marker, so the start-up binds it as it will bind the codec
// (to itself and INetStreamPacketBuilder, single, lazy). Nothing resolves it.
#pragma once

#include <memory>

#include "core/zu_logger.h"

namespace game::placeholder {

class INetStreamPacketBuilder {
 public:
  virtual ~INetStreamPacketBuilder() = default;
};

class PacketBuilder : public INetStreamPacketBuilder {
 public:
  // Marked for injection; the codec never reads it.
  std::shared_ptr<ZuFramework::IZuLogger> Logger;
};

}  // namespace game::placeholder
