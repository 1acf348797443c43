// The one Boost.Asio I/O context of the game-server connection. The frame
// loop polls it once a frame (at the Update point of tasks::MainLoop::Main()),
// so every completion handler of a socket or WebSocket runs on the main
// thread; nothing runs the context on another thread.
//
//   boost::asio::ip::tcp::socket socket(NetIo::Context());   // registers the poller
//   NetIo::Poll();                                            // extra poll, e.g. in a benchmark loop
//
// Main thread only.
#pragma once

#include <boost/asio/io_context.hpp>

namespace ZuFramework {

class NetIo {
 public:
  // The context; makes sure the per-frame poller is registered (again after
  // a MainLoop::Reset dropped it).
  static boost::asio::io_context& Context();
  // Runs every handler that is ready now; returns how many ran.
  static std::size_t Poll();
};

}  // namespace ZuFramework
