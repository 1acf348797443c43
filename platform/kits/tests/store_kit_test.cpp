// The store kit's stand-in: its default answers a frame later, and a driver
// that holds them and fires them at once, a frame later or from another thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "kits/store/store_driver.h"

namespace kits::store {
namespace {

// Writes every report as a line; answers purchases Pending.
class RecordingListener : public IStoreListener {
 public:
  // The report without a message; the overload below adds one, so a line shows which of the two
  // was called.
  void OnInitializeFailed(InitializationFailureReason error) override {
    lines.push_back("init failed " + std::to_string(static_cast<unsigned>(error)));
  }
  // Pending leaves the purchase open until ConfirmPendingPurchase, which the first test uses to
  // have the same product refused in between.
  PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& e) override {
    const auto& p = *e.purchasedProduct;
    lines.push_back("purchase " + p.definition.id + " " + p.transactionID +
                    (p.hasReceipt() ? " receipt" : ""));
    return PurchaseProcessingResult::Pending;
  }
  // The product is null when the store does not know the id, so it is tested before its id is
  // read.
  void OnPurchaseFailed(std::shared_ptr<Product> product, PurchaseFailureReason reason) override {
    lines.push_back("purchase failed " + (product ? product->definition.id : std::string("null")) + " " +
                    std::to_string(static_cast<unsigned>(reason)));
  }
  // Keeps both interfaces, since the tests buy, confirm and restore through them later. The line
  // gives the number of products, and the thread shows where the report was delivered.
  void OnInitialized(std::shared_ptr<IStoreController> c, std::shared_ptr<IExtensionProvider> e) override {
    controller = std::move(c);
    extensions = std::move(e);
    lines.push_back("initialized " + std::to_string(controller->products().all().size()));
    thread = std::this_thread::get_id();
  }
  void OnInitializeFailed(InitializationFailureReason error, const std::string& message) override {
    lines.push_back("init failed " + std::to_string(static_cast<unsigned>(error)) + " " + message);
  }

  std::vector<std::string> lines;
  std::shared_ptr<IStoreController> controller;
  std::shared_ptr<IExtensionProvider> extensions;
  std::thread::id thread;
};

class StoreKitTest : public ::testing::Test {
 protected:
  // Starts the store with the given products and the fixture's listener. The dialog mode set on
  // the module and the ids show up in the log in this order: StandardUser, gems, coins.
  void Initialize(std::vector<std::string> ids) {
    auto& module = Store().StandardPurchasingModule();
    module.simulatedStoreDialogMode = SimulatedStoreDialogMode::StandardUser;
    auto configuration = StoreConfiguration::Create(module);
    for (auto& id : ids) configuration.AddProduct(ProductDefinition(id));
    Store().Initialize(listener, std::move(configuration));
  }

  engine::Engine engine_;
  std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
};

TEST_F(StoreKitTest, DefaultAnswersComeAFrameLater) {
  StoreDriver driver(Answers::Default);
  auto start = OnlineServices().InitializeAsync(InitializationOptions().SetEnvironmentName("production"));
  // The call alone moves the state to Initializing; the task and the state finish together in the
  // tick.
  EXPECT_EQ(OnlineServices().state(), ServicesState::Initializing);
  engine_.Tick();
  EXPECT_EQ(start.Status(), tasks::TaskStatus::Succeeded);
  EXPECT_EQ(OnlineServices().state(), ServicesState::Initialized);

  Initialize({"gems", "coins"});
  EXPECT_TRUE(listener->lines.empty());
  engine_.Tick();
  ASSERT_EQ(listener->lines, std::vector<std::string>{"initialized 2"});
  EXPECT_EQ(listener->controller->products().WithID("gems")->metadata.isoCurrencyCode, "USD");

  // A purchase stays pending until it is confirmed; meanwhile the store
  // refuses the same product again, and it does not know "nope".
  listener->controller->InitiatePurchase("gems");
  engine_.Tick();
  // gems has been delivered but not confirmed, so this one fails with reason 1; nope has no
  // product and fails with null and reason 2.
  listener->controller->InitiatePurchase("gems");
  listener->controller->InitiatePurchase("nope");
  engine_.Tick();
  EXPECT_EQ(driver.pendingPurchases(), std::vector<std::string>{"gems"});
  // Confirming takes effect at once, without a tick.
  listener->controller->ConfirmPendingPurchase(listener->controller->products().WithID("gems"));
  EXPECT_TRUE(driver.pendingPurchases().empty());
  EXPECT_EQ(listener->lines, (std::vector<std::string>{"initialized 2", "purchase gems LOCAL-1 receipt",
                                                       "purchase failed gems 1", "purchase failed null 2"}));

  std::vector<std::string> restores;
  listener->extensions->GetGooglePlayStoreExtensions()->RestoreTransactions(
      [&](bool ok, std::string error) { restores.push_back(std::to_string(ok) + "|" + error); });
  engine_.Tick();
  // The flag is written as 1 or 0, so this is a success with an empty error text.
  EXPECT_EQ(restores, std::vector<std::string>{"1|"});
  // Refused purchases are logged too: three calls, of which one succeeded.
  EXPECT_EQ(driver.log().names(),
            (std::vector<std::string>{"InitializeOnlineServices", "Initialize", "InitiatePurchase",
                                      "InitiatePurchase", "InitiatePurchase", "ConfirmPendingPurchase",
                                      "RestoreTransactions"}));
  EXPECT_EQ(driver.log().Last("Initialize")->args,
            (std::vector<std::string>{"StandardUser", "gems", "coins"}));
}

TEST_F(StoreKitTest, StoreWithoutProductsFailsToInitialise) {
  StoreDriver driver(Answers::Default);
  Initialize({});
  engine_.Tick();
  // The failure comes through the overload with a message, and reason 1 stands before its text.
  EXPECT_EQ(listener->lines, std::vector<std::string>{"init failed 1 no products are configured"});
}

TEST_F(StoreKitTest, HeldAnswersWaitForTheDriverInEachDelivery) {
  // Ties a delivery to the frames it needs and the thread it runs on, so one loop covers the
  // three.
  struct Case {
    Delivery delivery;
    int ticksBefore;  // frames until the report arrives
    bool otherThread;
  };
  for (const Case& c : {Case{Delivery::Now, 0, false}, Case{Delivery::NextFrame, 1, false},
                        Case{Delivery::OtherThread, 0, true}}) {
    // Built inside the loop so that it ends before the next case builds its own; two at once would
    // throw.
    StoreDriver driver;
    // A fresh listener starts with no lines from the case before.
    listener = std::make_shared<RecordingListener>();
    Initialize({"gems"});
    engine_.RunFrames(3);
    ASSERT_TRUE(listener->lines.empty());
    driver.FireInitialized(c.delivery);
    // NextFrame has nothing yet at this point and gets its line from the one frame run below; the
    // other two already have it.
    EXPECT_EQ(listener->lines.size(), c.ticksBefore == 0 ? 1u : 0u);
    engine_.RunFrames(c.ticksBefore);
    ASSERT_EQ(listener->lines, std::vector<std::string>{"initialized 1"});
    EXPECT_EQ(listener->thread != std::this_thread::get_id(), c.otherThread);
  }
}

TEST_F(StoreKitTest, DriverFiresEveryReport) {
  StoreDriver driver;
  Initialize({"gems"});
  // Reasons are written as numbers: AppNotKnown is 2 and PurchasingUnavailable 0.
  driver.FireInitializeFailed(InitializationFailureReason::AppNotKnown);
  driver.FireInitializeFailed(InitializationFailureReason::PurchasingUnavailable, "offline");
  driver.FireInitialized();
  // No InitiatePurchase is needed; the driver reports the purchase itself.
  driver.FirePurchase("gems");
  driver.FirePurchaseFailed("gems", PurchaseFailureReason::UserCancelled);
  // An unknown id can still fail, with a null product, but cannot be bought: FirePurchase throws
  // for it.
  driver.FirePurchaseFailed("unknown", PurchaseFailureReason::ProductUnavailable);
  EXPECT_THROW(driver.FirePurchase("unknown"), std::invalid_argument);
  EXPECT_EQ(listener->lines, (std::vector<std::string>{"init failed 2", "init failed 0 offline",
                                                       "initialized 1", "purchase gems LOCAL-1 receipt",
                                                       "purchase failed gems 4", "purchase failed null 2"}));

  // Nothing answers a held restore by itself; the answer is the driver's.
  std::vector<std::string> restores;
  listener->extensions->GetAppleExtensions()->RestoreTransactions(
      [&](bool ok, std::string error) { restores.push_back(std::to_string(ok) + "|" + error); });
  engine_.RunFrames(2);
  EXPECT_EQ(driver.pendingRestores(), 1u);
  driver.AnswerRestore(false, "no network", Delivery::OtherThread);
  EXPECT_EQ(restores, std::vector<std::string>{"0|no network"});
  EXPECT_EQ(driver.log().Last("RestoreTransactions")->args, std::vector<std::string>{"Apple"});
}

TEST_F(StoreKitTest, FailedServicesStartLeavesTheCoreReadyForAnother) {
  StoreDriver driver;
  // No start has been asked for yet.
  EXPECT_THROW(driver.CompleteServicesStart(), std::logic_error);
  auto first = OnlineServices().InitializeAsync(InitializationOptions());
  driver.FailServicesStart("no network");
  EXPECT_EQ(first.Status(), tasks::TaskStatus::Failed);
  // A failed start returns the state to Uninitialized, which lets the second call begin anew.
  EXPECT_EQ(OnlineServices().state(), ServicesState::Uninitialized);
  EXPECT_THROW(first.Result(), std::runtime_error);
  auto second = OnlineServices().InitializeAsync(InitializationOptions());
  driver.CompleteServicesStart();
  EXPECT_EQ(second.Status(), tasks::TaskStatus::Succeeded);
  EXPECT_EQ(driver.log().Count("InitializeOnlineServices"), 2);
}

TEST_F(StoreKitTest, ResetDropsAnswersPostedBeforeIt) {
  {
    StoreDriver driver(Answers::Default);
    // The answer is posted for the next frame, but the driver ends first.
    Initialize({"gems"});
  }
  // The engine outlives the driver, so this tick would run the answer if the reset had not dropped
  // it.
  engine_.Tick();
  EXPECT_TRUE(listener->lines.empty());
  StoreDriver driver;
  EXPECT_THROW(StoreDriver second, std::logic_error);
  EXPECT_THROW(driver.FireInitialized(), std::logic_error);  // no Initialize since the reset
}

}  // namespace
}  // namespace kits::store
