#include "net/register.h"

#include "core/register.h"
#include "core/zu_attributes.h"
#include "core/zu_settings.h"
#include "net/aes_packet_crypto.h"
#include "net/net_stream_client.h"
#include "net/net_stream_setting.h"
#include "net/packet_builder.h"
#include "net/socket_client.h"
#include "net/web_socket_client.h"

namespace ZuFramework::Net {

void RegisterTypes(di::TypeRegistry& registry) {
  constexpr const char* ns = "ZuFramework";
  auto& m = registry.Module(Core::kModuleName);
  m.Interface<INetStreamPacketBuilder>("INetStreamPacketBuilder", ns);
  // One shared builder for the container, bound to itself and its interface;
  // the stream client makes its own and never takes this one.
  m.Class<PacketBuilder>("PacketBuilder", ns)
      .Implements<INetStreamPacketBuilder>()
      .Attribute(ZuComponentAttribute{});
  m.Class<AESPacketCrypto>("AESPacketCrypto", ns);
  m.Interface<INetStreamClientImpl>("INetStreamClientImpl", ns);
  m.Interface<INetStreamClientImplListener>("INetStreamClientImplListener", ns);
  m.Interface<INetStreamClient>("INetStreamClient", ns);
  m.Class<NetStreamClient>("NetStreamClient", ns)
      .Base<ZuComponent>()
      .Implements<INetStreamClient>()
      .Implements<INetStreamClientImplListener>()
      .NoFactory();
  m.Class<SocketClient>("SocketClient", ns).Implements<INetStreamClientImpl>().NoFactory();
  m.Class<WebSocketClient>("WebSocketClient", ns).Implements<INetStreamClientImpl>().NoFactory();
  ZuRegisterSetting<ZuNetStreamSetting>(m, "ZuNetStreamSetting", ns);
}

}  // namespace ZuFramework::Net
