// The engine's online-services core, which the store kit needs up before it
// starts. Its start is asynchronous and may fail; a failed start leaves the
// core not initialised, so it can be started again.
//
//   auto& core = kits::store::OnlineServices();
//   if (core.state() == kits::store::ServicesState::Uninitialized)
//     co_await core.InitializeAsync(kits::store::InitializationOptions().SetEnvironmentName("production"));
//
// Main thread.
#pragma once

#include <string>
#include <utility>

#include "tasks/task.h"

namespace kits::store {

enum class ServicesState { Uninitialized, Initializing, Initialized };

class InitializationOptions {
 public:
  InitializationOptions& SetEnvironmentName(std::string name) {
    environmentName_ = std::move(name);
    return *this;
  }
  const std::string& environmentName() const { return environmentName_; }

 private:
  std::string environmentName_;
};

class IOnlineServices {
 public:
  virtual ~IOnlineServices() = default;
  virtual ServicesState state() const = 0;
  // Completes when the core is up; fails with the core's error.
  virtual tasks::Task<void> InitializeAsync(const InitializationOptions& options) = 0;
};

// The process-wide core: the local stand-in (kits/store/local_store.h).
IOnlineServices& OnlineServices();

}  // namespace kits::store
