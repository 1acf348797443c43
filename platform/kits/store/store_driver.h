// StoreDriver: a test's hold on the store kit and the online-services core:
// it reads what they were asked and fires their answers (docs/kits.md).
//
//   kits::store::StoreDriver store;       // held answers; resets both stand-ins
//   store.FireInitialized();
//   store.FirePurchase("gems_100", kits::Delivery::NextFrame);
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "kits/kit_calls.h"
#include "kits/kit_delivery.h"
#include "kits/store/local_store.h"

namespace kits::store {

// One driver at a time; made and ended, it resets both stand-ins. While it
// lives they answer nothing by themselves unless made with Answers::Default.
class StoreDriver {
 public:
  explicit StoreDriver(Answers answers = Answers::Held);
  ~StoreDriver();
  StoreDriver(const StoreDriver&) = delete;
  StoreDriver& operator=(const StoreDriver&) = delete;

  // Call names: "InitializeOnlineServices" (environment name), "Initialize"
  // (dialog mode, then the product ids), "InitiatePurchase" (id),
  // "ConfirmPendingPurchase" (id), "RestoreTransactions" ("Apple" or "GooglePlay").
  const KitCallLog& log() const { return LocalStore::Instance().log(); }

  // The online-services core. Completing or failing needs a start that has
  // neither completed nor failed yet (else std::logic_error).
  ServicesState servicesState() const { return LocalOnlineServices::Instance().state(); }
  bool servicesStartPending() const;
  void CompleteServicesStart(Delivery delivery = Delivery::Now);
  void FailServicesStart(std::string message, Delivery delivery = Delivery::Now);

  // The store. Each report needs an Initialize before (else
  // std::logic_error); purchase reports also need OnInitialized's controller.
  const StoreConfiguration* configuration() const;
  std::shared_ptr<IStoreController> controller() const;
  void FireInitialized(Delivery delivery = Delivery::Now);
  void FireInitializeFailed(InitializationFailureReason reason, Delivery delivery = Delivery::Now);
  void FireInitializeFailed(InitializationFailureReason reason, std::string message,
                            Delivery delivery = Delivery::Now);
  // ProcessPurchase with the product, its receipt and a new transaction id;
  // an answer of Pending keeps the purchase open. An unknown id is
  // std::invalid_argument.
  void FirePurchase(std::string productId, Delivery delivery = Delivery::Now);
  // OnPurchaseFailed; a product the store does not know is reported as null.
  void FirePurchaseFailed(std::string productId, PurchaseFailureReason reason,
                          Delivery delivery = Delivery::Now);
  // The configuration's deferred-purchase handler with the product.
  void FireDeferredPurchase(std::string productId, Delivery delivery = Delivery::Now);

  // Purchases answered Pending and not yet confirmed, by id.
  std::vector<std::string> pendingPurchases() const;

  // Restores waiting for their answer; AnswerRestore answers the oldest.
  std::size_t pendingRestores() const;
  void AnswerRestore(bool success, std::string error, Delivery delivery = Delivery::Now);

 private:
  static inline bool s_live = false;
};

}  // namespace kits::store
