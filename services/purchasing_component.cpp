/*
 * Carries purchase requests from Lua to the store kit and brings the kit's reports back to a Lua
 * handler table. Awake makes a StoreListenerLink, Initialize gives it to the kit, and reports then
 * pass from the link through the component's own methods to CallHandler, so Awake has to come
 * before Initialize. OnInitialized stores the controller that lookups, purchases and confirmations
 * work with. A purchase goes from InitiatePurchase to ProcessPurchase, which leaves it Pending,
 * and ConfirmPendingPurchase closes it. Start runs a separate routine that brings up the online
 * services.
 */
#include "services/purchasing_component.h"

#include <utility>

#include "core/thread_loom.h"
#include "engine/application.h"
#include "engine/object.h"
#include "kits/store/online_services.h"
#include "script/lua_function_helper.h"

namespace ZuFramework {

namespace store = kits::store;

namespace {

// Passes the store's reports on to the component while it lives. A purchase
// reported after its end stays open (Pending), so the store keeps it.
class StoreListenerLink final : public store::IStoreListener {
 public:
  explicit StoreListenerLink(PurchasingComponent* target) : target_(target) {}

  void OnInitializeFailed(store::InitializationFailureReason error) override {
    if (auto* t = target_.Get()) t->OnInitializeFailed(error);
  }
  store::PurchaseProcessingResult ProcessPurchase(const store::PurchaseEventArgs& purchaseEvent) override {
    auto* t = target_.Get();
    return t ? t->ProcessPurchase(purchaseEvent) : store::PurchaseProcessingResult::Pending;
  }
  void OnPurchaseFailed(std::shared_ptr<store::Product> product,
                        store::PurchaseFailureReason reason) override {
    if (auto* t = target_.Get()) t->OnPurchaseFailed(std::move(product), reason);
  }
  void OnInitialized(std::shared_ptr<store::IStoreController> controller,
                     std::shared_ptr<store::IExtensionProvider> extensions) override {
    if (auto* t = target_.Get()) t->OnInitialized(std::move(controller), std::move(extensions));
  }
  void OnInitializeFailed(store::InitializationFailureReason error, const std::string& message) override {
    if (auto* t = target_.Get()) t->OnInitializeFailed(error, message);
  }
  // Not an override: the Google Play configuration reaches it through the lambda set in
  // Initialize.
  void OnDeferredPurchase(std::shared_ptr<store::Product> product) {
    if (auto* t = target_.Get()) t->OnDeferredPurchase(std::move(product));
  }

 private:
  // A handle, so the link neither keeps the component alive nor dangles; every report asks Get()
  // anew and tests the result for null.
  engine::Handle<PurchasingComponent> target_;
};

// The type is tested before Get, so a table may leave handlers out: a missing OnDeferredPurchase,
// or one set to 5, gives nullptr.
lua::LuaFunctionPtr HandlerOf(const lua::LuaTable& table, const char* name) {
  if (table.TypeOf(name) != LUA_TFUNCTION) return nullptr;
  return table.Get<lua::LuaFunctionPtr>(name);
}

// Lua handlers receive a reason as its enum number, so renumbering the enum changes what scripts
// compare against.
unsigned Code(store::InitializationFailureReason reason) {
  return static_cast<unsigned>(reason);
}
unsigned Code(store::PurchaseFailureReason reason) {
  return static_cast<unsigned>(reason);
}

}  // namespace

IZuLogger& PurchasingComponent::s_logger() {
  static const std::shared_ptr<ZuLogger> logger = ZuLogger::GetZuLogger("PurchasingComponent");
  return *logger;
}

void PurchasingComponent::Awake() {
  s_instance = this;
  storeListener_ = std::make_shared<StoreListenerLink>(this);
}

void PurchasingComponent::Start() {
  StartRoutine(OnlineServicesStartUp());
}

void PurchasingComponent::OnDestroy() {
  ReleaseListener();
  // A later component may have taken the slot: if A wakes, then B, destroying A must leave
  // Instance() at B.
  if (s_instance == this) s_instance = nullptr;
}

void PurchasingComponent::Restart() {
  ReleaseListener();
}

// The core's state is tested once; a failed start (raised when starting or
// when awaited) is tried again after 2 s of game time, without limit.
engine::Routine PurchasingComponent::OnlineServicesStartUp() {
  store::IOnlineServices& core = store::OnlineServices();
  // Any state other than Uninitialized ends the routine here, with no start and no retry.
  if (core.state() != store::ServicesState::Uninitialized) co_return;
  for (;;) {
    // Declared outside the try block because co_await may not stand in a catch handler. If
    // InitializeAsync throws, start keeps its default value, fails the Valid() test below and
    // falls through to the wait.
    tasks::Task<void> start;
    try {
      start = core.InitializeAsync(store::InitializationOptions().SetEnvironmentName("production"));
    } catch (const std::exception&) {
    }
    if (start.Valid()) {
      co_await start;
      if (start.Status() == tasks::TaskStatus::Succeeded) co_return;
      (void)start.Error();  // observed: a failed start is retried, not reported
    }
    engine::WaitForSeconds retry{2.0};
    co_await retry;
  }
}

void PurchasingComponent::ReleaseListener() {
  // The list holds pointers to the members, so reset() empties the fields themselves and not
  // copies. Dispose needs the reference and therefore comes before reset().
  for (lua::LuaFunctionPtr* handler : {&_onInitialized, &_onInitializeFailed, &_onPurchaseSuccess,
                                       &_onPurchaseFailed, &_onDeferredPurchase}) {
    LuaFunctionHelper::Dispose(*handler);
    handler->reset();
  }
  _luaTarget.reset();
}

// The handler and the table are copied first: a handler may replace them
// (AddLuaListener) while it runs.
template <class... A>
void PurchasingComponent::CallHandler(const lua::LuaFunctionPtr& handler, const A&... args) {
  // handler refers to a member such as _onInitialized, which ReleaseListener resets; the local
  // copies hold the function and the table until Call returns.
  lua::LuaFunctionPtr function = handler;
  lua::LuaTablePtr self = _luaTarget;
  LuaFunctionHelper::Call(function, self, args...);
}

// Handlers a table replaces are released, so they do not stay pinned in the
// Lua registry.
void PurchasingComponent::AddLuaListener(lua::LuaTablePtr luaTarget) {
  if (!luaTarget) return;
  // Comes after the null test, so a null table leaves the current handlers in place, and before
  // the lookups, since it would otherwise clear the new handlers.
  ReleaseListener();
  _onInitialized = HandlerOf(*luaTarget, "OnInitialized");
  _onInitializeFailed = HandlerOf(*luaTarget, "OnInitializeFailed");
  _onPurchaseFailed = HandlerOf(*luaTarget, "OnPurchaseFailed");
  _onPurchaseSuccess = HandlerOf(*luaTarget, "OnPurchaseSuccess");
  _onDeferredPurchase = HandlerOf(*luaTarget, "OnDeferredPurchase");
  // Moved last because the lookups above still read *luaTarget.
  _luaTarget = std::move(luaTarget);
}

void PurchasingComponent::Initialize(const std::vector<store::ProductDefinition>& products) {
  // Just the flag drops here. _storeController keeps its value until OnInitialized replaces it, so
  // RestoreTransactions refuses meanwhile while GetProduct still asks the earlier controller.
  isInitialized_ = false;
  store::IStoreKit& kit = store::Store();
  store::PurchasingModule& module = kit.StandardPurchasingModule();
  module.simulatedStoreDialogMode = store::SimulatedStoreDialogMode::StandardUser;
  auto configuration = store::StoreConfiguration::Create(module);
  // The cast holds because Awake stores a StoreListenerLink and nothing else; it is needed to
  // reach OnDeferredPurchase, which the interface type of storeListener_ does not offer.
  auto link = std::static_pointer_cast<StoreListenerLink>(storeListener_);
  configuration.googlePlay().SetDeferredPurchaseListener(
      [link](std::shared_ptr<Product> product) { link->OnDeferredPurchase(std::move(product)); });
  for (const auto& definition : products) configuration.AddProduct(definition);
  kit.Initialize(storeListener_, std::move(configuration));
}

void PurchasingComponent::InitiatePurchase(const std::string& productID) {
  if (_storeController) {
    _storeController->InitiatePurchase(productID);
    return;
  }
  s_logger().Error("Purchase failed because Purchasing was not initialized correctly");
  // GetProduct tests the same controller and so returns null here: the handler gets a null product
  // together with the PurchasingUnavailable code.
  OnPurchaseFailed(GetProduct(productID), store::PurchaseFailureReason::PurchasingUnavailable);
}

std::shared_ptr<PurchasingComponent::Product> PurchasingComponent::GetProduct(
    const std::string& productID) const {
  if (!_storeController || productID.empty()) return nullptr;
  return _storeController->products().WithID(productID);
}

std::optional<std::vector<std::shared_ptr<PurchasingComponent::Product>>>
PurchasingComponent::GetAllProducts() const {
  // nullopt means no controller yet, which keeps that case apart from a store with an empty
  // product list.
  if (!_storeController) return std::nullopt;
  return _storeController->products().all();
}

void PurchasingComponent::ConfirmPendingPurchase(const std::string& productID) {
  // The reported object is preferred over a lookup. The field holds one purchase: if gems_100 and
  // then gems_500 are reported, confirming gems_100 no longer matches it and goes through
  // GetProduct.
  std::shared_ptr<Product> product = _processingProduct && _processingProduct->definition.id == productID
                                         ? _processingProduct
                                         : GetProduct(productID);
  if (product && _storeController) _storeController->ConfirmPendingPurchase(product);
  _processingProduct.reset();
}

// The store may answer on any thread; the callback runs on the main thread in
// the frame after the answer.
void PurchasingComponent::RestoreTransactions(lua::LuaFunctionPtr callback) {
  if (!isInitialized_) {
    // This refusal calls back at once, inside the caller's own call, unlike the store's answers,
    // which are queued.
    LuaFunctionHelper::Call(callback, false, std::string(kNotInitializedText));
    return;
  }
  store::RestoreCallback answer = [callback](bool success, std::string error) {
    ThreadLoom::QueueOnMainThread(
        [callback, success, error = std::move(error)] { LuaFunctionHelper::Call(callback, success, error); });
  };
  switch (engine::Application::platform()) {
    case engine::RuntimePlatform::Android:
      if (_googlePlayStoreExtensions) _googlePlayStoreExtensions->RestoreTransactions(std::move(answer));
      break;
    case engine::RuntimePlatform::IPhonePlayer:
      if (_appleExtensions) _appleExtensions->RestoreTransactions(std::move(answer));
      break;
    default:
      break;  // no store to restore from: the callback is never called
  }
}

// Passes an empty message so that the Lua handler gets two arguments from either overload.
void PurchasingComponent::OnInitializeFailed(store::InitializationFailureReason error) {
  CallHandler(_onInitializeFailed, Code(error), std::string());
}

store::PurchaseProcessingResult PurchasingComponent::ProcessPurchase(
    const store::PurchaseEventArgs& purchaseEvent) {
  // Stored before the handler runs, because the handler may call ConfirmPendingPurchase straight
  // away and should find this product.
  _processingProduct = purchaseEvent.purchasedProduct;
  CallHandler(_onPurchaseSuccess, purchaseEvent.purchasedProduct);
  return store::PurchaseProcessingResult::Pending;
}

void PurchasingComponent::OnPurchaseFailed(std::shared_ptr<Product> product,
                                           store::PurchaseFailureReason failureReason) {
  CallHandler(_onPurchaseFailed, product, Code(failureReason));
}

void PurchasingComponent::OnInitialized(std::shared_ptr<store::IStoreController> controller,
                                        std::shared_ptr<store::IExtensionProvider> extensions) {
  isInitialized_ = true;
  _storeController = std::move(controller);
  _extensionProvider = std::move(extensions);
  // Without a provider both extension pointers become null, which RestoreTransactions tests before
  // use.
  _appleExtensions = _extensionProvider ? _extensionProvider->GetAppleExtensions() : nullptr;
  _googlePlayStoreExtensions =
      _extensionProvider ? _extensionProvider->GetGooglePlayStoreExtensions() : nullptr;
  // Called last, so a handler can already list products, buy or restore from inside the call.
  CallHandler(_onInitialized);
}

void PurchasingComponent::OnInitializeFailed(store::InitializationFailureReason error,
                                             const std::string& message) {
  CallHandler(_onInitializeFailed, Code(error), message);
}

void PurchasingComponent::OnDeferredPurchase(std::shared_ptr<Product> product) {
  CallHandler(_onDeferredPurchase, product);
}

}  // namespace ZuFramework
