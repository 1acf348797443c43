// Store purchasing from real Lua through the binding, with the store kit
// driven by the test on the virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kits/store/store_driver.h"
#include "services/purchasing_component.h"
#include "services_fixture.h"

namespace ZuFramework {
namespace {

using kits::Delivery;
using kits::store::InitializationFailureReason;
using kits::store::PurchaseFailureReason;

// Every handler notes its name, whether it got the table as self, and its
// arguments (a product as its id).
constexpr const char* kHandlers = R"(
  local function name(p) if p == nil then return "nil" end return p.definition.id end
  handlers = {}
  function handlers:OnInitialized() note("OnInitialized", self == handlers) end
  function handlers:OnInitializeFailed(reason, message) note("OnInitializeFailed", self == handlers, reason, "[" .. message .. "]") end
  function handlers:OnPurchaseSuccess(p) note("OnPurchaseSuccess", self == handlers, name(p), p.hasReceipt) end
  function handlers:OnPurchaseFailed(p, reason) note("OnPurchaseFailed", self == handlers, name(p), reason) end
  function handlers:OnDeferredPurchase(p) note("OnDeferredPurchase", self == handlers, name(p)) end
  store = ZuFramework.PurchasingComponent.Instance
)";

class PurchasingTest : public testing::ServicesFixture {
 protected:
  // The component with the handler table and its store set up with gems and
  // coins; initialised too unless asked not to.
  void SetUpStore(bool initialize = true) {
    // The component has to exist before kHandlers runs, because that chunk stores
    // PurchasingComponent.Instance in the global store, which the following chunks call.
    component = launch->AddComponent<PurchasingComponent>();
    Lua(kHandlers);
    Lua("store:AddLuaListener(handlers)");
    // The order matters to later tests: gems is the first product and so GetAllProducts()[1] in
    // Lua, while coins carries an explicit type that is read back as 1.
    Lua(R"(store:Initialize({ Kits.Store.ProductDefinition("gems"),
                              Kits.Store.ProductDefinition("coins", Kits.Store.ProductType.NonConsumable) }))");
    if (initialize) {
      kit.FireInitialized();
      // Reading the trace also empties it, so a test that initialises through here starts with no
      // lines noted.
      ASSERT_EQ(Trace(), "OnInitialized true");
    }
  }

  // As a member the driver is built after the base fixture's launch object but before a test body
  // can add the component, so it sees the component's calls from the first one.
  kits::store::StoreDriver kit;
  PurchasingComponent* component = nullptr;
};

TEST_F(PurchasingTest, EveryStoreReportReachesTheHandlerTableWithItsArguments) {
  SetUpStore();
  // The user type comes first, then the product ids in the order the script listed them.
  EXPECT_EQ(kit.log().Last("Initialize")->args, (std::vector<std::string>{"StandardUser", "gems", "coins"}));
  struct Case {
    std::function<void()> fire;
    std::string trace;
  };
  // Failure reasons reach Lua as plain numbers, so the expected traces hold 2, 0 or 4 rather than
  // names. The brackets make an absent message visible as []. The id gone belongs to no product,
  // so its handler gets nil in place of a product but still gets the reason.
  const Case cases[] = {
      {[&] { kit.FireInitializeFailed(InitializationFailureReason::AppNotKnown); },
       "OnInitializeFailed true 2 []"},
      {[&] { kit.FireInitializeFailed(InitializationFailureReason::PurchasingUnavailable, "offline"); },
       "OnInitializeFailed true 0 [offline]"},
      {[&] { kit.FirePurchase("gems"); }, "OnPurchaseSuccess true gems true"},
      {[&] { kit.FirePurchaseFailed("coins", PurchaseFailureReason::UserCancelled); },
       "OnPurchaseFailed true coins 4"},
      {[&] { kit.FirePurchaseFailed("gone", PurchaseFailureReason::ProductUnavailable); },
       "OnPurchaseFailed true nil 2"},
      {[&] { kit.FireDeferredPurchase("coins"); }, "OnDeferredPurchase true coins"},
  };
  for (const auto& c : cases) {
    c.fire();
    EXPECT_EQ(Trace(), c.trace);
  }
  // The reported purchase stays open until the scripts confirm it.
  EXPECT_EQ(kit.pendingPurchases(), std::vector<std::string>{"gems"});
}

TEST_F(PurchasingTest, MissingHandlersAreSkippedAndHandlerErrorsAreCaught) {
  SetUpStore(false);
  Lua(R"(
    partial = {}
    function partial:OnInitialized() note("partial OnInitialized") end
    function partial:OnPurchaseSuccess(p) error("grant failed for " .. p.definition.id) end
    partial.OnPurchaseFailed = 42   -- not a function: no handler
    store:AddLuaListener(partial)
  )");
  kit.FireInitialized();
  kit.FireDeferredPurchase("gems");
  kit.FirePurchaseFailed("gems", PurchaseFailureReason::PaymentDeclined);
  // The deferred purchase finds no field in the table and the failed one finds the number 42. Both
  // are passed over without an error, which leaves the initialisation line alone in the trace.
  EXPECT_EQ(Trace(), "partial OnInitialized");
  EXPECT_TRUE(component->IsInitialized());

  kit.FirePurchase("gems");  // the error stays in the handler
  EXPECT_NE(LuaFunctionHelper::CaughtException(), nullptr);
  EXPECT_TRUE(console.Contains(engine::LogType::Error, "grant failed for gems"));
  // The slot was filled even though the handler threw, and the purchase is still pending, so a
  // script can confirm it later.
  EXPECT_EQ(component->processingProduct()->definition.id, "gems");
  EXPECT_EQ(kit.pendingPurchases(), std::vector<std::string>{"gems"});
}

TEST_F(PurchasingTest, PurchaseBeforeInitialisationFailsWithoutTheStore) {
  SetUpStore(false);
  Lua(R"(store:InitiatePurchase("gems"))");
  // The failure is reported within the call, with no tick needed. The product is nil although gems
  // was defined, since products cannot be looked up until the store is initialised, as the
  // GetProduct call below shows.
  EXPECT_EQ(Trace(), "OnPurchaseFailed true nil 0");
  EXPECT_TRUE(console.Contains(engine::LogType::Error,
                               "[Zu][PurchasingComponent] Purchase failed because Purchasing was not "
                               "initialized correctly"));
  EXPECT_EQ(kit.log().Count("InitiatePurchase"), 0);
  // IsInitialized is read as a property, with a dot and no call, unlike the two methods before it.
  Lua("note(store:GetProduct('gems'), store:GetAllProducts(), store.IsInitialized)");
  EXPECT_EQ(Trace(), "nil nil false");
}

TEST_F(PurchasingTest, PurchasesAreConfirmedByIdThroughTheSlotOrTheProducts) {
  SetUpStore();
  Lua(R"(store:InitiatePurchase("gems"); store:InitiatePurchase("coins"))");
  EXPECT_EQ(kit.log().Count("InitiatePurchase"), 2);
  kit.FirePurchase("gems");
  kit.FirePurchase("coins");
  // Empties the trace so that the comparison further down sees just the lines that follow.
  Trace();
  // The slot holds one product, the last reported: coins has displaced gems, yet both purchases
  // are pending.
  ASSERT_EQ(component->processingProduct()->definition.id, "coins");

  // The slot holds coins; gems is found among the products.
  Lua(R"(store:ConfirmPendingPurchase("gems"))");
  EXPECT_EQ(kit.log().Last("ConfirmPendingPurchase")->args, std::vector<std::string>{"gems"});
  // Confirming gems clears the slot even though it held coins. The coins purchase is not lost, as
  // it stays in the kit's pending list.
  EXPECT_EQ(component->processingProduct(), nullptr);
  EXPECT_EQ(kit.pendingPurchases(), std::vector<std::string>{"coins"});

  // An id of no product confirms nothing and still clears the slot.
  kit.FirePurchase("gems");
  Lua(R"(store:ConfirmPendingPurchase("nope"))");
  // The count is still the 1 from confirming gems, so the unknown id never reached the store.
  EXPECT_EQ(kit.log().Count("ConfirmPendingPurchase"), 1);
  EXPECT_EQ(component->processingProduct(), nullptr);

  // A product is one Lua value however it is reached.
  Lua(R"(note(rawequal(store:GetProduct("gems"), store:GetAllProducts()[1])))");
  // The part before the bar was noted by the gems purchase fired above; the true after it is the
  // result of rawequal.
  EXPECT_EQ(Trace(), "OnPurchaseSuccess true gems true|true");
  Lua(R"(note(#store:GetAllProducts(), store:GetProduct("coins").definition.type, store:GetProduct(""),
              store:GetProduct("coins").metadata.isoCurrencyCode))");
  // Two products, type 1 for the NonConsumable coins, nil for an empty id, and the currency code
  // from the metadata.
  EXPECT_EQ(Trace(), "2 1 nil USD");
}

TEST_F(PurchasingTest, RestoreAnswersAtOnceBeforeInitialisationElseTheFrameAfterTheStore) {
  SetUpStore(false);
  Lua(R"(store:RestoreTransactions(function(ok, text) note("restore", ok, text) end))");
  // No frame has run since the call, so the callback was invoked inside RestoreTransactions
  // itself.
  EXPECT_EQ(Trace(), "restore false Purchasing is not initialized");
  EXPECT_EQ(kit.log().Count("RestoreTransactions"), 0);
  kit.FireInitialized();
  Trace();

  struct Case {
    engine::RuntimePlatform platform;
    const char* store;  // "" for none
  };
  for (const Case& c : {Case{engine::RuntimePlatform::Android, "GooglePlay"},
                        Case{engine::RuntimePlatform::IPhonePlayer, "Apple"},
                        Case{engine::RuntimePlatform::WebGLPlayer, ""}}) {
    // The component was initialised before this loop, yet each pass reaches a different store, so
    // the platform is looked up at the time of the restore call.
    engine::Application::SetPlatform(c.platform);
    Lua(R"(store:RestoreTransactions(function(ok, text) note("restore", ok, "[" .. text .. "]") end))");
    if (*c.store == '\0') {
      // On a platform with no matching store nothing is asked and the callback stays silent, even
      // after some frames.
      EXPECT_EQ(kit.pendingRestores(), 0u);
      engine_.RunFrames(3);
      EXPECT_EQ(Trace(), "");
      continue;
    }
    EXPECT_EQ(kit.log().Last("RestoreTransactions")->args[0], c.store);
    kit.AnswerRestore(false, "no network", Delivery::OtherThread);
    EXPECT_EQ(Trace(), "");  // queued on the main thread by the store's thread
    engine_.Tick();
    EXPECT_EQ(Trace(), "restore false [no network]");
  }
}

TEST_F(PurchasingTest, RestartDropsTheHandlersButKeepsTheStore) {
  SetUpStore();
  kit.FirePurchase("gems");
  Trace();
  // A weak table sees whether the Lua registry still pins the handlers.
  Lua(R"(weak = setmetatable({ handlers, handlers.OnPurchaseSuccess }, { __mode = "v" }); handlers = nil)");
  // With the global set to nil, a reference held on the host's side is what could still keep the
  // table or its function alive through the collection below.
  component->Restart();
  lua.Collect();
  Lua("note(weak[1], weak[2])");
  EXPECT_EQ(Trace(), "nil nil");

  kit.FirePurchaseFailed("gems", PurchaseFailureReason::UserCancelled);
  kit.FireInitialized();
  // Reports that arrive between the restart and the next AddLuaListener reach no script, and they
  // are not replayed later: the trace at the end holds the coins purchase alone. The component's
  // own state survives, including gems in the slot from before the restart.
  EXPECT_EQ(Trace(), "");
  EXPECT_TRUE(component->IsInitialized());
  EXPECT_EQ(component->processingProduct()->definition.id, "gems");

  // The restarted scripts hand a table again without initialising the store.
  Lua(kHandlers);
  Lua("store:AddLuaListener(handlers)");
  Lua(R"(store:InitiatePurchase("coins"))");
  kit.FirePurchase("coins");
  EXPECT_EQ(Trace(), "OnPurchaseSuccess true coins true");
}

TEST_F(PurchasingTest, ReplacedListenersAreReleasedAndNilKeepsThem) {
  SetUpStore();
  // Passing nil is not a way to remove the listener; the earlier table goes on receiving reports.
  Lua("store:AddLuaListener(nil)");
  kit.FireDeferredPurchase("gems");
  EXPECT_EQ(Trace(), "OnDeferredPurchase true gems");

  Lua(R"(weak = setmetatable({ handlers, handlers.OnDeferredPurchase }, { __mode = "v" })
         handlers = nil
         store:AddLuaListener({ OnDeferredPurchase = function(self, p) note("second", p.definition.id) end }))");
  // Both the old table and one of its functions must be collectable, so replacing the listener has
  // to release the function references too.
  lua.Collect();
  Lua("note(weak[1], weak[2])");
  EXPECT_EQ(Trace(), "nil nil");
  kit.FireDeferredPurchase("gems");
  EXPECT_EQ(Trace(), "second gems");
}

TEST_F(PurchasingTest, FailingServicesStartIsTriedAgainEveryTwoSecondsOfGameTime) {
  component = launch->AddComponent<PurchasingComponent>();
  std::vector<double> startedAt;
  // Ticks until one more start has been asked for and records the engine time of that frame. The
  // limit of 1000 frames keeps a missing retry from hanging the test; the gap check fails instead.
  auto runUntilStart = [&] {
    const int before = kit.log().Count("InitializeOnlineServices");
    for (int frame = 0; frame < 1000 && kit.log().Count("InitializeOnlineServices") == before; ++frame)
      engine_.Tick();
    startedAt.push_back(engine_.time());
  };
  runUntilStart();
  kit.FailServicesStart("no network");
  runUntilStart();
  // The first failure used the default delivery, this one arrives a frame later. The wait has to
  // hold for both.
  kit.FailServicesStart("no network", Delivery::NextFrame);
  runUntilStart();
  kit.CompleteServicesStart();
  // Ten seconds would leave room for several more two-second waits, so a count still at 3 shows
  // that success ends the retries.
  engine_.RunFor(10);

  EXPECT_EQ(kit.log().Count("InitializeOnlineServices"), 3);
  EXPECT_EQ(kit.log().Last("InitializeOnlineServices")->args, std::vector<std::string>{"production"});
  EXPECT_EQ(kit.servicesState(), kits::store::ServicesState::Initialized);
  // 2 s from the frame that saw the failure, so at most one or two frames more.
  for (std::size_t i = 1; i < startedAt.size(); ++i) {
    // With the slack of 2.5 frames, 2.5 / 60 or about 0.042 s, a gap passes from 2.0 up to roughly
    // 2.042 s.
    const double gap = startedAt[i] - startedAt[i - 1];
    EXPECT_GE(gap, 2.0 - 1e-6);
    EXPECT_LE(gap, 2.0 + 2.5 / 60);
  }
  EXPECT_EQ(console.Count(engine::LogType::Exception), 0u);  // retried silently
}

TEST_F(PurchasingTest, ServicesStartedElsewhereAreLeftAlone) {
  auto started = kits::store::OnlineServices().InitializeAsync(kits::store::InitializationOptions());
  launch->AddComponent<PurchasingComponent>();
  engine_.RunFrames(2);
  kit.FailServicesStart("no network");
  engine_.RunFor(5);
  // The one call counted is the test's own. The component found a start already under way and did
  // not take over, not even when that start failed and more than two retry intervals went by.
  EXPECT_EQ(kit.log().Count("InitializeOnlineServices"), 1);
  (void)started.Error();
}

}  // namespace
}  // namespace ZuFramework
