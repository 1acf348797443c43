#include "net/net_io.h"

#include "tasks/main_loop.h"
#include "tasks/main_thread_check.h"

namespace ZuFramework {

namespace {

// Stays on the Update list for good: Poll never says it is due.
class Poller final : public tasks::FrameWaiter {
 public:
  bool Poll(const tasks::FrameTime&) override {
    NetIo::Poll();
    return false;
  }
  void Resume() override {}
  void Drop() override { registered = false; }

  bool registered = false;
};

Poller& ThePoller() {
  static Poller* poller = new Poller();  // never destroyed: the loop may hold it to the end
  return *poller;
}

boost::asio::io_context& Io() {
  static auto* io = new boost::asio::io_context(1);
  return *io;
}

}  // namespace

boost::asio::io_context& NetIo::Context() {
  ZU_DCHECK_MAIN_THREAD();
  Poller& poller = ThePoller();
  if (!poller.registered) {
    poller.registered = true;
    tasks::MainLoop::Main().AddWaiter(tasks::FramePoint::Update, poller);
  }
  return Io();
}

std::size_t NetIo::Poll() {
  ZU_DCHECK_MAIN_THREAD();
  boost::asio::io_context& io = Io();
  std::size_t ran = io.poll();
  if (io.stopped()) io.restart();  // poll stops the context when it runs out of work
  return ran;
}

}  // namespace ZuFramework
