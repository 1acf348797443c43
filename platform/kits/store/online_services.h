// The engine's online-services core, which the store needs up first. Its
// start is asynchronous and may fail (the core is then not initialised).
//
//   co_await kits::store::OnlineServices().InitializeAsync(
//       kits::store::InitializationOptions().SetEnvironmentName("production"));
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
