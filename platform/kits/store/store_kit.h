// The store kit: a configuration from the standard module, products, and a
// listener that gets the controller and the per-store extensions. Main thread,
// except a restore's answer, which may come on any thread.
//
//   auto config = kits::store::StoreConfiguration::Create(kits::store::Store().StandardPurchasingModule());
//   kits::store::Store().Initialize(listener, std::move(config.AddProduct(gems)));
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kits/store/store_types.h"

namespace kits::store {

class IStoreController {
 public:
  virtual ~IStoreController() = default;
  virtual const ProductCollection& products() const = 0;
  // The store reports the outcome to the listener (ProcessPurchase or
  // OnPurchaseFailed).
  virtual void InitiatePurchase(const std::string& productId) = 0;
  // Closes a purchase the listener answered Pending.
  virtual void ConfirmPendingPurchase(const std::shared_ptr<Product>& product) = 0;
};

// The answer to a restore: success flag and error text; on any thread.
using RestoreCallback = std::function<void(bool success, std::string error)>;

class IAppleExtensions {
 public:
  virtual ~IAppleExtensions() = default;
  virtual void RestoreTransactions(RestoreCallback callback) = 0;
};

class IGooglePlayStoreExtensions {
 public:
  virtual ~IGooglePlayStoreExtensions() = default;
  virtual void RestoreTransactions(RestoreCallback callback) = 0;
};

class IExtensionProvider {
 public:
  virtual ~IExtensionProvider() = default;
  virtual std::shared_ptr<IAppleExtensions> GetAppleExtensions() = 0;
  virtual std::shared_ptr<IGooglePlayStoreExtensions> GetGooglePlayStoreExtensions() = 0;
};

// What the store tells the client, in this order of declaration.
class IStoreListener {
 public:
  virtual ~IStoreListener() = default;
  virtual void OnInitializeFailed(InitializationFailureReason error) = 0;
  virtual PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& purchaseEvent) = 0;
  // product is null when the store knows no product of the purchased id.
  virtual void OnPurchaseFailed(std::shared_ptr<Product> product, PurchaseFailureReason failureReason) = 0;
  virtual void OnInitialized(std::shared_ptr<IStoreController> controller,
                             std::shared_ptr<IExtensionProvider> extensions) = 0;
  virtual void OnInitializeFailed(InitializationFailureReason error, const std::string& message) = 0;
};

// The store's standard module; its settings go into every configuration made
// from it.
class PurchasingModule {
 public:
  SimulatedStoreDialogMode simulatedStoreDialogMode = SimulatedStoreDialogMode::Default;
};

// The Android store's part of a configuration.
class GooglePlayConfiguration {
 public:
  // Called with the product of a purchase the store keeps deferred (a payment
  // still to be made outside the game).
  using DeferredPurchaseHandler = std::function<void(std::shared_ptr<Product>)>;
  void SetDeferredPurchaseListener(DeferredPurchaseHandler handler) { deferred_ = std::move(handler); }
  const DeferredPurchaseHandler& deferredPurchaseListener() const { return deferred_; }

 private:
  DeferredPurchaseHandler deferred_;
};

class StoreConfiguration {
 public:
  static StoreConfiguration Create(const PurchasingModule& module);

  StoreConfiguration& AddProduct(ProductDefinition definition);
  const std::vector<ProductDefinition>& products() const { return products_; }
  GooglePlayConfiguration& googlePlay() { return googlePlay_; }
  const GooglePlayConfiguration& googlePlay() const { return googlePlay_; }
  SimulatedStoreDialogMode dialogMode() const { return dialogMode_; }

 private:
  SimulatedStoreDialogMode dialogMode_ = SimulatedStoreDialogMode::Default;
  std::vector<ProductDefinition> products_;
  GooglePlayConfiguration googlePlay_;
};

class IStoreKit {
 public:
  virtual ~IStoreKit() = default;
  virtual PurchasingModule& StandardPurchasingModule() = 0;
  // Starts the store; the outcome reaches the listener (OnInitialized or
  // OnInitializeFailed). The kit keeps the listener for every later report.
  virtual void Initialize(std::shared_ptr<IStoreListener> listener, StoreConfiguration configuration) = 0;
};

// The process-wide store kit: the local stand-in (kits/store/local_store.h).
IStoreKit& Store();

}  // namespace kits::store
