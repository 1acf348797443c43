// The customer-support kit's stand-in: its default start answer a frame
// later, and a driver that answers at once or from another thread.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "kits/support/customer_support_driver.h"

namespace kits::support {
namespace {

class CustomerSupportKitTest : public ::testing::Test {
 protected:
  void Listen() {
    CustomerSupport().SetOnInitializedCallback([this](bool ok, const std::string& message) {
      std::lock_guard lock(mutex);
      answers.push_back((ok ? "ok " : "failed ") + message);
      threads.push_back(std::this_thread::get_id());
    });
  }
  engine::Engine engine_;
  std::mutex mutex;
  std::vector<std::string> answers;
  std::vector<std::thread::id> threads;
};

TEST_F(CustomerSupportKitTest, DefaultStartAnswersTheCallbackSetByTheNextFrame) {
  CustomerSupportDriver driver(Answers::Default);
  CustomerSupport().Init("KEY", "example.help", "app");
  Listen();  // after the call, as clients do
  EXPECT_TRUE(answers.empty());
  engine_.Tick();
  EXPECT_EQ(answers, std::vector<std::string>{"ok ready"});
  EXPECT_EQ(driver.log().Last("Init")->args, (std::vector<std::string>{"KEY", "example.help", "app"}));
}

TEST_F(CustomerSupportKitTest, DriverAnswersFromAnotherThreadAndItsEndDropsWhatIsPending) {
  {
    CustomerSupportDriver driver;
    EXPECT_THROW(driver.FireInitialized(true, ""), std::logic_error);  // nobody listens yet
    CustomerSupport().Init("KEY", "example.help", "app");
    Listen();
    engine_.RunFrames(2);
    EXPECT_TRUE(answers.empty());  // held
    driver.FireInitialized(false, "bad key", Delivery::OtherThread);
    ASSERT_EQ(answers, std::vector<std::string>{"failed bad key"});
    EXPECT_NE(threads[0], std::this_thread::get_id());
    CustomerSupport().UpdateUserInfo({"7", "Ann", "vip", false});
    EXPECT_EQ(driver.user(), (UserConfig{"7", "Ann", "vip", false}));
  }
  {
    CustomerSupportDriver driver(Answers::Default);
    CustomerSupport().Init("KEY", "example.help", "app");
    Listen();
  }
  engine_.Tick();
  EXPECT_EQ(answers.size(), 1u);  // the posted answer and the callback are gone
}

}  // namespace
}  // namespace kits::support
