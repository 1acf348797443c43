// The local stand-ins of the store kit and the online-services core, the
// process-wide kits of this build; without a driver they answer every call
// a frame later, successfully (docs/kits.md lists the made-up answers).
//
//   kits::store::LocalStore::Instance().ResetForTests();   // what a driver does for you
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "kits/kit_calls.h"
#include "kits/kit_delivery.h"
#include "kits/store/online_services.h"
#include "kits/store/store_kit.h"

namespace kits::store {

class StoreDriver;
class LocalController;
class LocalAppleExtensions;
class LocalGooglePlayExtensions;

class LocalOnlineServices final : public IOnlineServices {
 public:
  static LocalOnlineServices& Instance();

  ServicesState state() const override { return state_; }
  tasks::Task<void> InitializeAsync(const InitializationOptions& options) override;

  // Not initialised, nothing pending, default answers.
  void ResetForTests();

 private:
  friend class StoreDriver;
  void Complete();
  void Fail(const std::string& message);

  Answers answers_ = Answers::Default;
  ServicesState state_ = ServicesState::Uninitialized;
  std::optional<tasks::CompletionSource<void>> pending_;
  std::uint64_t generation_ = 0;
};

class LocalStore final : public IStoreKit {
 public:
  static LocalStore& Instance();

  PurchasingModule& StandardPurchasingModule() override { return module_; }
  void Initialize(std::shared_ptr<IStoreListener> listener, StoreConfiguration configuration) override;

  // What the store and the core were asked, in order (kits/store/store_driver.h
  // lists the call names).
  KitCallLog& log() { return log_; }

  // Forgets the listener, the configuration, the controller, the pending
  // purchases and restores and the call log; default answers again.
  void ResetForTests();

 private:
  friend class StoreDriver;
  friend class LocalController;
  friend class LocalAppleExtensions;
  friend class LocalGooglePlayExtensions;

  // The reports, as the platform's store would make them.
  void ReportInitialized();
  void ReportInitializeFailed(InitializationFailureReason reason, const std::optional<std::string>& message);
  void ReportPurchase(const std::string& productId);
  void ReportPurchaseFailed(const std::string& productId, PurchaseFailureReason reason);
  void ReportDeferredPurchase(const std::string& productId);
  // What the store does by itself with a purchase a frame after it was asked.
  void AnswerPurchase(const std::string& productId);

  void Purchase(const std::string& productId);
  void Confirm(const std::shared_ptr<Product>& product);
  void Restore(const char* storeName, RestoreCallback callback);
  std::shared_ptr<IStoreListener> RequireListener() const;
  std::shared_ptr<Product> ProductOf(const std::string& productId) const;

  Answers answers_ = Answers::Default;
  std::uint64_t generation_ = 0;  // bumped by every reset; answers posted before it are dropped
  PurchasingModule module_;
  KitCallLog log_;
  std::shared_ptr<IStoreListener> listener_;
  std::optional<StoreConfiguration> configuration_;
  std::shared_ptr<IStoreController> controller_;
  std::shared_ptr<IExtensionProvider> extensions_;
  std::set<std::string> pendingPurchases_;
  std::deque<RestoreCallback> pendingRestores_;
  int transactions_ = 0;
};

}  // namespace kits::store
