// CustomerSupportDriver: a test's hold on the customer-support kit: what it
// was asked, the player it holds, and the start's answer.
//
//   kits::support::CustomerSupportDriver support;   // held answers; resets the stand-in
//   support.FireInitialized(false, "bad key", kits::Delivery::OtherThread);
#pragma once

#include <optional>
#include <string>

#include "kits/support/local_customer_support.h"

namespace kits::support {

// One driver at a time; made and ended, it resets the stand-in (its callback
// too: make the driver before the components). While it lives the stand-in
// answers nothing by itself unless made with Answers::Default.
class CustomerSupportDriver {
 public:
  explicit CustomerSupportDriver(Answers answers = Answers::Held);
  ~CustomerSupportDriver();
  CustomerSupportDriver(const CustomerSupportDriver&) = delete;
  CustomerSupportDriver& operator=(const CustomerSupportDriver&) = delete;

  // Call names: "EnableLogging" ("true"/"false"), "Init" (key, domain, id),
  // "SetOnInitializedCallback", "UpdateUserInfo" (id, name, tags, CRM sync
  // "true"/"false"), "Show" (entrance id).
  const KitCallLog& log() const { return kit().log(); }

  std::optional<bool> logging() const { return kit().logging_; }
  // The latest user configuration; none until one came.
  std::optional<UserConfig> user() const { return kit().user_; }

  // The start's answer to the callback set at that moment; std::logic_error
  // when there is none.
  void FireInitialized(bool isSuccess, std::string message, Delivery delivery = Delivery::Now);

 private:
  static LocalCustomerSupport& kit() { return LocalCustomerSupport::Instance(); }
  static inline bool s_live = false;
};

}  // namespace kits::support
