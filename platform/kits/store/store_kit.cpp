#include "kits/store/store_kit.h"

#include "kits/store/local_store.h"

namespace kits::store {

std::shared_ptr<Product> ProductCollection::WithID(std::string_view id) const {
  for (const auto& product : all_) {
    // Null entries are skipped; with duplicate ids the first one configured wins.
    if (product && product->definition.id == id) return product;
  }
  return nullptr;
}

StoreConfiguration StoreConfiguration::Create(const PurchasingModule& module) {
  StoreConfiguration configuration;
  // Copied, so later changes to the module do not reach this configuration.
  configuration.dialogMode_ = module.simulatedStoreDialogMode;
  return configuration;
}

StoreConfiguration& StoreConfiguration::AddProduct(ProductDefinition definition) {
  products_.push_back(std::move(definition));
  return *this;
}

IStoreKit& Store() {
  return LocalStore::Instance();
}

IOnlineServices& OnlineServices() {
  return LocalOnlineServices::Instance();
}

}  // namespace kits::store
