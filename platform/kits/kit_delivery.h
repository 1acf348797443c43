// How a kit stand-in answers, and where a driver fires a kit's callback.
//
//   kits::Deliver(kits::Delivery::NextFrame, [=] { listener->OnInitialized(...); });
//   driver.FireInitialized(kits::Delivery::OtherThread);   // a driver's fire takes one
//
// Answers::Default: the stand-in answers every call by itself, successfully, a
// frame later (what a client run without a driver sees). Answers::Held: it only
// records the call and keeps what it needs to answer; the driver fires.
#pragma once

#include <functional>

namespace kits {

enum class Answers { Default, Held };

enum class Delivery {
  Now,          // inside the call that fires it
  NextFrame,    // posted to the main-thread queue: the next frame's drain runs it
  OtherThread,  // on a new thread, which has ended when the call returns
};

// Runs fn as the delivery says. An exception from fn comes back to the caller
// (Now, OtherThread); posted, it goes to the main loop's failure handler,
// which the engine writes to its console.
void Deliver(Delivery delivery, std::function<void()> fn);

}  // namespace kits
