// PurchasingComponent: in-app purchases for the scripts through the store kit;
// every store report reaches the scripts' handler table method-style.
//
//   store:AddLuaListener(handlers)                -- OnInitialized, OnPurchaseSuccess, ...
//   store:Initialize({ Kits.Store.ProductDefinition("gems_100") })
//   store:ConfirmPendingPurchase("gems_100")      -- once the scripts granted it
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/zu_component.h"
#include "engine/routine.h"
#include "kits/store/store_kit.h"
#include "lua/lua_ref.h"

namespace ZuFramework {

class PurchasingComponent : public ZuComponent, public kits::store::IStoreListener {
 public:
  using Product = kits::store::Product;

  // The component the engine woke last; null before and once it is destroyed.
  static PurchasingComponent* Instance() { return s_instance; }
  static IZuLogger& s_logger();

  // The restore callback's text when the store is not initialised.
  static constexpr const char* kNotInitializedText = "Purchasing is not initialized";

  // True from the store's report of a successful initialisation until the
  // next Initialize.
  bool IsInitialized() const { return isInitialized_; }

  // The script members.
  void AddLuaListener(lua::LuaTablePtr luaTarget);
  void Initialize(const std::vector<kits::store::ProductDefinition>& products);
  void InitiatePurchase(const std::string& productID);
  std::shared_ptr<Product> GetProduct(const std::string& productID) const;
  std::optional<std::vector<std::shared_ptr<Product>>> GetAllProducts() const;
  void ConfirmPendingPurchase(const std::string& productID);
  void RestoreTransactions(lua::LuaFunctionPtr callback);

  // The store's reports (main thread), each passed on to the handler table.
  void OnInitializeFailed(kits::store::InitializationFailureReason error) override;
  kits::store::PurchaseProcessingResult ProcessPurchase(
      const kits::store::PurchaseEventArgs& purchaseEvent) override;
  void OnPurchaseFailed(std::shared_ptr<Product> product,
                        kits::store::PurchaseFailureReason failureReason) override;
  void OnInitialized(std::shared_ptr<kits::store::IStoreController> controller,
                     std::shared_ptr<kits::store::IExtensionProvider> extensions) override;
  void OnInitializeFailed(kits::store::InitializationFailureReason error,
                          const std::string& message) override;
  void OnDeferredPurchase(std::shared_ptr<Product> product);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  // Releases the handler table and its handlers; the store stays as it is.
  void Restart() override;

  // The purchase reported to the scripts and not yet confirmed, or null.
  const std::shared_ptr<Product>& processingProduct() const { return _processingProduct; }

  static void ResetForTests() { s_instance = nullptr; }

 private:
  engine::Routine OnlineServicesStartUp();
  void ReleaseListener();
  template <class... A>
  void CallHandler(const lua::LuaFunctionPtr& handler, const A&... args);

  bool isInitialized_ = false;
  std::shared_ptr<kits::store::IStoreController> _storeController;
  std::shared_ptr<kits::store::IExtensionProvider> _extensionProvider;
  std::shared_ptr<kits::store::IAppleExtensions> _appleExtensions;
  std::shared_ptr<kits::store::IGooglePlayStoreExtensions> _googlePlayStoreExtensions;
  std::shared_ptr<Product> _processingProduct;
  lua::LuaTablePtr _luaTarget;
  lua::LuaFunctionPtr _onInitialized;
  lua::LuaFunctionPtr _onInitializeFailed;
  lua::LuaFunctionPtr _onPurchaseSuccess;
  lua::LuaFunctionPtr _onPurchaseFailed;
  lua::LuaFunctionPtr _onDeferredPurchase;
  // What the store holds as its listener: it passes reports on while this
  // component lives, so a report after its end reaches nothing.
  std::shared_ptr<kits::store::IStoreListener> storeListener_;

  static inline PurchasingComponent* s_instance = nullptr;
};

}  // namespace ZuFramework
