// The local stand-in of the customer-support kit, the process-wide kit of
// this build; without a driver a start succeeds a frame later with the
// message "ready".
//
//   kits::support::LocalCustomerSupport::Instance().ResetForTests();   // what a driver does for you
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "kits/kit_calls.h"
#include "kits/kit_delivery.h"
#include "kits/support/customer_support.h"

namespace kits::support {

class CustomerSupportDriver;

class LocalCustomerSupport final : public ICustomerSupport {
 public:
  static LocalCustomerSupport& Instance();

  void EnableLogging(bool enabled) override;
  void Init(const std::string& appKey, const std::string& domain, const std::string& appId) override;
  void SetOnInitializedCallback(InitializedCallback callback) override;
  void UpdateUserInfo(const UserConfig& config) override;
  void Show(const std::string& entranceId) override;

  // What it was asked, in order (the driver's header lists the call names).
  // The key is kept only here.
  KitCallLog& log() { return log_; }

  // No callback, logging unset, no user, empty log, default answers.
  void ResetForTests();

 private:
  friend class CustomerSupportDriver;

  // Calls the callback of the moment; false when there is none.
  bool ReportInitialized(bool isSuccess, const std::string& message);

  Answers answers_ = Answers::Default;
  std::uint64_t generation_ = 0;
  KitCallLog log_;
  mutable std::mutex callbackMutex_;
  InitializedCallback callback_;  // guarded by callbackMutex_
  std::optional<bool> logging_;
  std::optional<UserConfig> user_;
};

}  // namespace kits::support
