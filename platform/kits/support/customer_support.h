// The customer-support kit: its start with the publisher's key, domain and
// application id, the start's answer, the player's identity and the support
// screens by entrance. Calls on the main thread; the start's answer may come
// on any thread.
//
//   auto& support = kits::support::CustomerSupport();
//   support.Init(appKey, domain, appId);
//   support.SetOnInitializedCallback([](bool ok, const std::string& message) { ... });   // any thread
//   support.Show("E001");
#pragma once

#include <functional>
#include <string>

namespace kits::support {

// Who the player is, for the support staff.
struct UserConfig {
  std::string userId;
  std::string userName;
  std::string userTags;      // comma-separated
  bool syncCrmInfo = false;  // also copy the player's CRM record

  bool operator==(const UserConfig&) const = default;
};

using InitializedCallback = std::function<void(bool isSuccess, const std::string& message)>;

class ICustomerSupport {
 public:
  virtual ~ICustomerSupport() = default;

  virtual void EnableLogging(bool enabled) = 0;
  // Starts the kit; the callback set by the time it is done hears the outcome.
  virtual void Init(const std::string& appKey, const std::string& domain, const std::string& appId) = 0;
  // Replaces the start's callback; it runs on any thread.
  virtual void SetOnInitializedCallback(InitializedCallback callback) = 0;
  virtual void UpdateUserInfo(const UserConfig& config) = 0;
  // Opens the support screen of an entrance configured for the application.
  virtual void Show(const std::string& entranceId) = 0;
};

// The process-wide kit: the local stand-in (kits/support/local_customer_support.h).
ICustomerSupport& CustomerSupport();

}  // namespace kits::support
