#include "kits/store/store_driver.h"

#include <stdexcept>
#include <utility>

namespace kits::store {

namespace {

void ResetBoth() {
  LocalOnlineServices::Instance().ResetForTests();
  LocalStore::Instance().ResetForTests();
}

}  // namespace

StoreDriver::StoreDriver(Answers answers) {
  // Checked before any reset, so a refused second driver leaves the live one's state alone. Its
  // destructor never runs after the throw, and s_live stays true for the first.
  if (s_live) throw std::logic_error("a StoreDriver is already live");
  s_live = true;
  ResetBoth();
  // Set after ResetBoth, which puts the answers back to Default and would undo the choice.
  LocalOnlineServices::Instance().answers_ = answers;
  LocalStore::Instance().answers_ = answers;
}

StoreDriver::~StoreDriver() {
  ResetBoth();
  s_live = false;
}

bool StoreDriver::servicesStartPending() const {
  return LocalOnlineServices::Instance().pending_.has_value();
}

void StoreDriver::CompleteServicesStart(Delivery delivery) {
  if (!servicesStartPending()) throw std::logic_error("no start of the online services is pending");
  Deliver(delivery, [] {
    auto& core = LocalOnlineServices::Instance();
    // Looked at again on delivery: a start pending at the call may have been answered or reset by
    // then, and a second completion must not follow.
    if (core.pending_) core.Complete();
  });
}

void StoreDriver::FailServicesStart(std::string message, Delivery delivery) {
  if (!servicesStartPending()) throw std::logic_error("no start of the online services is pending");
  Deliver(delivery, [message = std::move(message)] {
    auto& core = LocalOnlineServices::Instance();
    if (core.pending_) core.Fail(message);
  });
}

const StoreConfiguration* StoreDriver::configuration() const {
  const auto& configuration = LocalStore::Instance().configuration_;
  // Points into the store's own optional, so it must not be kept across a reset; null while the
  // store holds no configuration.
  return configuration ? &*configuration : nullptr;
}

std::shared_ptr<IStoreController> StoreDriver::controller() const {
  return LocalStore::Instance().controller_;
}

void StoreDriver::FireInitialized(Delivery delivery) {
  LocalStore::Instance().RequireListener();
  Deliver(delivery, [] { LocalStore::Instance().ReportInitialized(); });
}

void StoreDriver::FireInitializeFailed(InitializationFailureReason reason, Delivery delivery) {
  LocalStore::Instance().RequireListener();
  Deliver(delivery, [reason] { LocalStore::Instance().ReportInitializeFailed(reason, std::nullopt); });
}

void StoreDriver::FireInitializeFailed(InitializationFailureReason reason, std::string message,
                                       Delivery delivery) {
  LocalStore::Instance().RequireListener();
  Deliver(delivery, [reason, message = std::move(message)] {
    LocalStore::Instance().ReportInitializeFailed(reason, message);
  });
}

void StoreDriver::FirePurchase(std::string productId, Delivery delivery) {
  auto& store = LocalStore::Instance();
  store.RequireListener();
  // An unknown id must throw here, while productId is still intact; the closure below moves it
  // away. FirePurchaseFailed has no such check because a failure may be reported with a null
  // product.
  if (!store.ProductOf(productId))
    throw std::invalid_argument("the store has no product \"" + productId + "\"");
  Deliver(delivery, [productId = std::move(productId)] { LocalStore::Instance().ReportPurchase(productId); });
}

void StoreDriver::FirePurchaseFailed(std::string productId, PurchaseFailureReason reason, Delivery delivery) {
  LocalStore::Instance().RequireListener();
  Deliver(delivery, [productId = std::move(productId), reason] {
    LocalStore::Instance().ReportPurchaseFailed(productId, reason);
  });
}

void StoreDriver::FireDeferredPurchase(std::string productId, Delivery delivery) {
  LocalStore::Instance().RequireListener();
  Deliver(delivery,
          [productId = std::move(productId)] { LocalStore::Instance().ReportDeferredPurchase(productId); });
}

std::vector<std::string> StoreDriver::pendingPurchases() const {
  // Copied from a std::set, so the ids come sorted and once each, not in order of purchase: "b"
  // then "a" reads back as "a", "b".
  const auto& pending = LocalStore::Instance().pendingPurchases_;
  return {pending.begin(), pending.end()};
}

std::size_t StoreDriver::pendingRestores() const {
  return LocalStore::Instance().pendingRestores_.size();
}

void StoreDriver::AnswerRestore(bool success, std::string error, Delivery delivery) {
  auto& waiting = LocalStore::Instance().pendingRestores_;
  if (waiting.empty()) throw std::logic_error("no restore is waiting for its answer");
  // Taken off the queue before delivery, so pendingRestores() drops at once even for a later
  // frame, and two answers in a row go to two different restores.
  RestoreCallback callback = std::move(waiting.front());
  waiting.pop_front();
  Deliver(delivery,
          [callback = std::move(callback), success, error = std::move(error)] { callback(success, error); });
}

}  // namespace kits::store
