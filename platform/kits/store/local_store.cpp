/*
 * Plays a shop and its online-services core in memory, as two singletons that each stamp scheduled
 * answers with a generation number, so that a reset voids them. Initialize keeps the listener and
 * configuration; the answer a frame later builds the products and hands the listener a controller
 * and extensions. Purchases come back through that controller, are checked against the products
 * and the pending ids, and reach the listener. A purchase stays pending until the listener returns
 * Complete or confirms it through the controller.
 */
#include "kits/store/local_store.h"

#include <stdexcept>
#include <utility>

namespace kits::store {

namespace {

const char* DialogModeName(SimulatedStoreDialogMode mode) {
  switch (mode) {
    case SimulatedStoreDialogMode::StandardUser:
      return "StandardUser";
    case SimulatedStoreDialogMode::DeveloperUser:
      return "DeveloperUser";
    case SimulatedStoreDialogMode::Default:
      break;
  }
  return "Default";
}

// Made-up store data for a configured product.
std::shared_ptr<Product> MakeProduct(const ProductDefinition& definition) {
  auto product = std::make_shared<Product>();
  product->definition = definition;
  // The price text and the number state the same amount, so change them together.
  product->metadata = {"$0.99", definition.id, "A product of the local store", "USD", 0.99};
  return product;
}

}  // namespace

// ---- Online-services core

LocalOnlineServices& LocalOnlineServices::Instance() {
  static LocalOnlineServices instance;
  return instance;
}

tasks::Task<void> LocalOnlineServices::InitializeAsync(const InitializationOptions& options) {
  // Goes into the store's log, so one log holds the order of service and store calls.
  LocalStore::Instance().log().Record("InitializeOnlineServices", {options.environmentName()});
  // Already up: the caller gets a finished task at once, without waiting a frame.
  if (state_ == ServicesState::Initialized) {
    tasks::CompletionSource<void> done;
    done.TrySetResult();
    return done.GetTask();
  }
  // Calls made while initialisation is running share one source, so one completion or failure
  // settles them together.
  if (!pending_) pending_.emplace();
  state_ = ServicesState::Initializing;
  tasks::Task<void> task = pending_->GetTask();
  if (answers_ == Answers::Default) {
    Deliver(Delivery::NextFrame, [this, generation = generation_] {
      // Two calls in the same frame schedule two deliveries. The first completes the shared source
      // and empties pending_; the second must stop here, because Complete dereferences it.
      if (generation == generation_ && pending_) Complete();
    });
  }
  return task;
}

void LocalOnlineServices::Complete() {
  // Needs a pending source. It is moved out and the state set before the result is given, so that
  // code run by the completion finds the services initialised and no old source in the way.
  auto source = std::move(*pending_);
  pending_.reset();
  state_ = ServicesState::Initialized;
  source.TrySetResult();
}

void LocalOnlineServices::Fail(const std::string& message) {
  auto source = std::move(*pending_);
  pending_.reset();
  // Back to the start, so a later InitializeAsync makes a new source and tries again.
  state_ = ServicesState::Uninitialized;
  source.TrySetException(std::make_exception_ptr(std::runtime_error(message)));
}

void LocalOnlineServices::ResetForTests() {
  ++generation_;
  answers_ = Answers::Default;
  state_ = ServicesState::Uninitialized;
  pending_.reset();
}

// ---- Controller and extensions

class LocalController final : public IStoreController {
 public:
  LocalController(LocalStore& store, std::uint64_t generation, ProductCollection products)
      : store_(store), generation_(generation), products_(std::move(products)) {}

  const ProductCollection& products() const override { return products_; }

  // A controller of an earlier life of the store (before a reset) only records.
  void InitiatePurchase(const std::string& productId) override {
    store_.log().Record("InitiatePurchase", {productId});
    // The listener shares ownership of the controller and may keep it past a reset; the number it
    // was made with then no longer matches the store's.
    if (generation_ == store_.generation_) store_.Purchase(productId);
  }
  void ConfirmPendingPurchase(const std::shared_ptr<Product>& product) override {
    // A null product is logged as an empty id.
    store_.log().Record("ConfirmPendingPurchase", {product ? product->definition.id : std::string()});
    if (generation_ == store_.generation_) store_.Confirm(product);
  }

 private:
  LocalStore& store_;
  std::uint64_t generation_;
  ProductCollection products_;
};

// Both stores restore the same way here; the log tells them apart.
class LocalAppleExtensions final : public IAppleExtensions {
 public:
  explicit LocalAppleExtensions(LocalStore& store) : store_(store) {}
  void RestoreTransactions(RestoreCallback callback) override {
    store_.Restore("Apple", std::move(callback));
  }

 private:
  LocalStore& store_;
};

class LocalGooglePlayExtensions final : public IGooglePlayStoreExtensions {
 public:
  explicit LocalGooglePlayExtensions(LocalStore& store) : store_(store) {}
  void RestoreTransactions(RestoreCallback callback) override {
    store_.Restore("GooglePlay", std::move(callback));
  }

 private:
  LocalStore& store_;
};

// Makes both extensions once, so repeated requests return the same objects.
class LocalExtensions final : public IExtensionProvider {
 public:
  explicit LocalExtensions(LocalStore& store)
      : apple_(std::make_shared<LocalAppleExtensions>(store)),
        googlePlay_(std::make_shared<LocalGooglePlayExtensions>(store)) {}

  std::shared_ptr<IAppleExtensions> GetAppleExtensions() override { return apple_; }
  std::shared_ptr<IGooglePlayStoreExtensions> GetGooglePlayStoreExtensions() override { return googlePlay_; }

 private:
  std::shared_ptr<LocalAppleExtensions> apple_;
  std::shared_ptr<LocalGooglePlayExtensions> googlePlay_;
};

// ---- Store

LocalStore& LocalStore::Instance() {
  static LocalStore instance;
  return instance;
}

void LocalStore::Initialize(std::shared_ptr<IStoreListener> listener, StoreConfiguration configuration) {
  // The log arguments, dialog mode first and then the product ids, must be gathered before the
  // configuration is moved into the member below.
  std::vector<std::string> args{DialogModeName(configuration.dialogMode())};
  for (const auto& definition : configuration.products()) args.push_back(definition.id);
  log_.Record("Initialize", std::move(args));
  listener_ = std::move(listener);
  configuration_ = std::move(configuration);
  if (answers_ == Answers::Held) return;
  Deliver(Delivery::NextFrame, [this, generation = generation_] {
    if (generation != generation_) return;
    if (configuration_->products().empty()) {
      ReportInitializeFailed(InitializationFailureReason::NoProductsAvailable,
                             std::string("no products are configured"));
    } else {
      ReportInitialized();
    }
  });
}

// Returns a shared pointer, not a reference, so the listener stays alive through a callback that
// resets the store.
std::shared_ptr<IStoreListener> LocalStore::RequireListener() const {
  if (!listener_) throw std::logic_error("the store kit has not been initialised");
  return listener_;
}

std::shared_ptr<Product> LocalStore::ProductOf(const std::string& productId) const {
  // Null until ReportInitialized has made a controller, so a purchase answered before that counts
  // as an unavailable product.
  return controller_ ? controller_->products().WithID(productId) : nullptr;
}

void LocalStore::ReportInitialized() {
  auto listener = RequireListener();
  std::vector<std::shared_ptr<Product>> products;
  for (const auto& definition : configuration_->products()) products.push_back(MakeProduct(definition));
  // Each report makes a new controller with new products, while the extensions are kept until a
  // reset. Both are stored before the listener is told, because it may start using the store from
  // inside OnInitialized.
  controller_ = std::make_shared<LocalController>(*this, generation_, ProductCollection(std::move(products)));
  if (!extensions_) extensions_ = std::make_shared<LocalExtensions>(*this);
  listener->OnInitialized(controller_, extensions_);
}

void LocalStore::ReportInitializeFailed(InitializationFailureReason reason,
                                        const std::optional<std::string>& message) {
  auto listener = RequireListener();
  // The listener has separate overloads for a failure with and without a message; an empty but
  // present message still takes the first.
  if (message) {
    listener->OnInitializeFailed(reason, *message);
  } else {
    listener->OnInitializeFailed(reason);
  }
}

void LocalStore::ReportPurchase(const std::string& productId) {
  auto listener = RequireListener();
  std::shared_ptr<Product> product = ProductOf(productId);
  if (!product) throw std::invalid_argument("the store has no product \"" + productId + "\"");
  // Incremented before use, so the first purchase of "gem" gets LOCAL-1 and the receipt
  // {"Store":"LocalStore","TransactionID":"LOCAL-1","ProductId":"gem"}.
  product->transactionID = "LOCAL-" + std::to_string(++transactions_);
  product->receipt = R"({"Store":"LocalStore","TransactionID":")" + product->transactionID +
                     R"(","ProductId":")" + productId + R"("})";
  // Inserted before the listener is called, so that a confirmation made inside ProcessPurchase
  // finds the id. Inserted afterwards, it would outlive that confirmation and block the next
  // purchase.
  pendingPurchases_.insert(productId);
  if (listener->ProcessPurchase({product}) == PurchaseProcessingResult::Complete) {
    pendingPurchases_.erase(productId);
  }
}

void LocalStore::ReportPurchaseFailed(const std::string& productId, PurchaseFailureReason reason) {
  // The product passed on is null when the id is unknown.
  RequireListener()->OnPurchaseFailed(ProductOf(productId), reason);
}

void LocalStore::ReportDeferredPurchase(const std::string& productId) {
  // Called for its exception: the configuration is set and cleared together with the listener, so
  // past this point it can be dereferenced.
  RequireListener();
  const auto& handler = configuration_->googlePlay().deferredPurchaseListener();
  if (handler) handler(ProductOf(productId));
}

void LocalStore::AnswerPurchase(const std::string& productId) {
  // The order matters: an unknown product is refused first, then one still pending. If the
  // listener leaves "gem" pending, a second purchase fails with ExistingPurchasePending; after a
  // confirmation the next one goes through as LOCAL-2.
  if (!ProductOf(productId)) {
    ReportPurchaseFailed(productId, PurchaseFailureReason::ProductUnavailable);
  } else if (pendingPurchases_.contains(productId)) {
    ReportPurchaseFailed(productId, PurchaseFailureReason::ExistingPurchasePending);
  } else {
    ReportPurchase(productId);
  }
}

void LocalStore::Purchase(const std::string& productId) {
  // Nothing is queued for a held purchase; the log entry made by the controller is its only trace.
  if (answers_ == Answers::Held) return;
  Deliver(Delivery::NextFrame, [this, productId, generation = generation_] {
    if (generation == generation_) AnswerPurchase(productId);
  });
}

void LocalStore::Confirm(const std::shared_ptr<Product>& product) {
  // Confirming a product that isn't pending changes nothing.
  if (product) pendingPurchases_.erase(product->definition.id);
}

void LocalStore::Restore(const char* storeName, RestoreCallback callback) {
  log_.Record("RestoreTransactions", {storeName});
  // Without a callback there is nobody to answer, so only the log shows the call.
  if (!callback) return;
  if (answers_ == Answers::Held) {
    pendingRestores_.push_back(std::move(callback));
    return;
  }
  Deliver(Delivery::NextFrame, [this, callback = std::move(callback), generation = generation_] {
    // Restoring reports success with an empty message and delivers no purchases.
    if (generation == generation_) callback(true, "");
  });
}

void LocalStore::ResetForTests() {
  // Voids scheduled answers and turns controllers already handed out into mere recorders.
  ++generation_;
  answers_ = Answers::Default;
  module_ = PurchasingModule();
  log_.Clear();
  listener_.reset();
  configuration_.reset();
  controller_.reset();
  extensions_.reset();
  pendingPurchases_.clear();
  pendingRestores_.clear();
  // Numbering starts again, so the first purchase after a reset is LOCAL-1.
  transactions_ = 0;
}

}  // namespace kits::store
