/*
 * Runs a function at once, from the main loop's queue, or on a thread the caller waits for.
 */
#include "kits/kit_delivery.h"

#include <exception>
#include <thread>
#include <utility>

#include "tasks/main_loop.h"

namespace kits {

void Deliver(Delivery delivery, std::function<void()> fn) {
  switch (delivery) {
    case Delivery::Now:
      fn();
      return;
    case Delivery::NextFrame:
      tasks::MainLoop::Main().Post(std::move(fn));
      return;
    case Delivery::OtherThread: {
      std::exception_ptr error;
      std::thread worker([&] {
        try {
          fn();
        } catch (...) {
          // An exception leaving a thread's function would end the process, so it is kept here and
          // rethrown to the caller after the join.
          error = std::current_exception();
        }
      });
      worker.join();
      if (error) std::rethrow_exception(error);
      return;
    }
  }
}

}  // namespace kits
