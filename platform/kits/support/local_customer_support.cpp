/*
 * Logs each call made to the support kit and, unless a driver holds the answers, reports a
 * successful start one frame later. The callback alone is guarded by the mutex, since a report may
 * run on another thread than the one that sets it.
 */
#include "kits/support/local_customer_support.h"

#include <utility>

namespace kits::support {

ICustomerSupport& CustomerSupport() {
  return LocalCustomerSupport::Instance();
}

LocalCustomerSupport& LocalCustomerSupport::Instance() {
  static LocalCustomerSupport instance;
  return instance;
}

void LocalCustomerSupport::EnableLogging(bool enabled) {
  log_.Record("EnableLogging", {FlagText(enabled)});
  logging_ = enabled;
}

// The answer goes to the callback set by the next frame, so one registered
// right after this call hears it.
void LocalCustomerSupport::Init(const std::string& appKey, const std::string& domain,
                                const std::string& appId) {
  log_.Record("Init", {appKey, domain, appId});
  if (answers_ == Answers::Held) return;
  // The generation is copied at the call. If it is 4 here and a reset makes it 5 before the next
  // frame, the answer is dropped instead of reaching a callback set after the reset.
  Deliver(Delivery::NextFrame, [this, generation = generation_] {
    if (generation == generation_) ReportInitialized(true, "ready");
  });
}

void LocalCustomerSupport::SetOnInitializedCallback(InitializedCallback callback) {
  log_.Record("SetOnInitializedCallback");
  std::lock_guard lock(callbackMutex_);
  callback_ = std::move(callback);
}

void LocalCustomerSupport::UpdateUserInfo(const UserConfig& config) {
  log_.Record("UpdateUserInfo",
              {config.userId, config.userName, config.userTags, FlagText(config.syncCrmInfo)});
  user_ = config;
}

void LocalCustomerSupport::Show(const std::string& entranceId) {
  log_.Record("Show", {entranceId});
}

bool LocalCustomerSupport::ReportInitialized(bool isSuccess, const std::string& message) {
  InitializedCallback callback;
  {
    std::lock_guard lock(callbackMutex_);
    // Copied under the lock and called outside it, so the callback may itself call
    // SetOnInitializedCallback without a deadlock, and a replacement meanwhile does not destroy
    // the one running.
    callback = callback_;
  }
  if (!callback) return false;
  callback(isSuccess, message);
  return true;
}

void LocalCustomerSupport::ResetForTests() {
  ++generation_;
  answers_ = Answers::Default;
  log_.Clear();
  {
    std::lock_guard lock(callbackMutex_);
    callback_ = nullptr;
  }
  logging_.reset();
  user_.reset();
}

}  // namespace kits::support
