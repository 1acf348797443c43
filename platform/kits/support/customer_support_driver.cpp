#include "kits/support/customer_support_driver.h"

#include <stdexcept>
#include <utility>

namespace kits::support {

CustomerSupportDriver::CustomerSupportDriver(Answers answers) {
  if (s_live) throw std::logic_error("a CustomerSupportDriver is already live");
  s_live = true;
  kit().ResetForTests();
  kit().answers_ = answers;
}

CustomerSupportDriver::~CustomerSupportDriver() {
  kit().ResetForTests();
  s_live = false;
}

void CustomerSupportDriver::FireInitialized(bool isSuccess, std::string message, Delivery delivery) {
  {
    // The lock ends with this block, before Deliver: ReportInitialized takes the same
    // non-recursive mutex, and a delivery on this thread would lock it twice.
    std::lock_guard lock(kit().callbackMutex_);
    if (!kit().callback_) throw std::logic_error("no initialisation callback is set");
  }
  Deliver(delivery, [isSuccess, message = std::move(message)] {
    if (!kit().ReportInitialized(isSuccess, message))
      throw std::logic_error("no initialisation callback is set");
  });
}

}  // namespace kits::support
