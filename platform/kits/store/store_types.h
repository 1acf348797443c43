// The store kit's products and codes; the failure codes are the numbers the
// scripts see.
//
//   kits::store::ProductDefinition gems("gems_100", kits::store::ProductType::Consumable);
//   if (auto p = controller->products().WithID("gems_100"); p && p->hasReceipt()) Grant(*p);
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kits::store {

enum class ProductType { Consumable = 0, NonConsumable = 1, Subscription = 2 };

struct ProductDefinition {
  std::string id;
  ProductType type = ProductType::Consumable;

  ProductDefinition() = default;
  explicit ProductDefinition(std::string productId, ProductType productType = ProductType::Consumable)
      : id(std::move(productId)), type(productType) {}
};

// What the store shows of a product, in the player's currency.
struct ProductMetadata {
  std::string localizedPriceString;
  std::string localizedTitle;
  std::string localizedDescription;
  std::string isoCurrencyCode;
  double localizedPrice = 0;
};

// One product of the store. The receipt and the transaction id are set by
// the store when a purchase of the product is reported; empty before.
class Product {
 public:
  ProductDefinition definition;
  ProductMetadata metadata;
  bool availableToPurchase = true;
  std::string receipt;
  std::string transactionID;

  bool hasReceipt() const { return !receipt.empty(); }
};

// The products a store controller knows, in the order they were configured.
class ProductCollection {
 public:
  ProductCollection() = default;
  explicit ProductCollection(std::vector<std::shared_ptr<Product>> all) : all_(std::move(all)) {}

  // The product of that id, or null.
  std::shared_ptr<Product> WithID(std::string_view id) const;
  const std::vector<std::shared_ptr<Product>>& all() const { return all_; }

 private:
  std::vector<std::shared_ptr<Product>> all_;
};

enum class InitializationFailureReason : unsigned {
  PurchasingUnavailable = 0,
  NoProductsAvailable = 1,
  AppNotKnown = 2,
};

enum class PurchaseFailureReason : unsigned {
  PurchasingUnavailable = 0,
  ExistingPurchasePending = 1,
  ProductUnavailable = 2,
  SignatureInvalid = 3,
  UserCancelled = 4,
  PaymentDeclined = 5,
  DuplicateTransaction = 6,
  Unknown = 7,
};

// A listener's answer to a reported purchase: done, or kept open until the
// controller is asked to confirm it.
enum class PurchaseProcessingResult { Complete, Pending };

struct PurchaseEventArgs {
  std::shared_ptr<Product> purchasedProduct;
};

// How the simulated store (the store of a build without a real one) shows its
// purchase dialogs.
enum class SimulatedStoreDialogMode { Default, StandardUser, DeveloperUser };

}  // namespace kits::store
