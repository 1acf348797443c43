// How a kit stand-in answers (Answers) and where a driver fires a kit's
// callback (Delivery): at once, in the next frame, or from another thread.
//
//   kits::Deliver(kits::Delivery::NextFrame, [=] { listener->OnInitialized(...); });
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
