// Customer support from real Lua through the binding, with the support kit
// driven by the test; the start's answer on standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/temp_folder.h"
#include "kits/support/customer_support_driver.h"
#include "services/ai_help_component.h"
#include "services_fixture.h"

namespace ZuFramework {
namespace {

using kits::Delivery;
using kits::KitCall;

// Points standard output at a file while it lives.
class StandardOutputCapture {
 public:
  // The flush sends text still buffered to the old target; without it, earlier output would land
  // in the file. Descriptor 1 itself is redirected, so output from every thread is caught, and
  // saved_ keeps the old target open for the destructor.
  StandardOutputCapture() {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int file = open(path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDOUT_FILENO);
    close(file);
  }
  // Flushes before switching back, or the last buffered text would go to the real output. The
  // folder member is destroyed only after this body.
  ~StandardOutputCapture() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  std::string text() const {
    // Text still in the stdio buffer would be missing from the file.
    std::fflush(stdout);
    return fixtures::ReadFile(path());
  }

 private:
  std::filesystem::path path() const { return folder_.path() / "stdout.txt"; }
  fixtures::TempFolder folder_;
  int saved_ = -1;
};

class AIHelpTest : public testing::ServicesFixture {
 protected:
  AIHelpComponent* Wake() {
    component = launch->AddComponent<AIHelpComponent>();
    Lua("help = ZuFramework.AIHelpComponent.Instance");
    return component;
  }

  kits::support::CustomerSupportDriver kit;
  AIHelpComponent* component = nullptr;
};

TEST_F(AIHelpTest, WakeStartsTheKitOnceWithTheSettings) {
  Wake();
  // The wake has initialized the kit already, so this second call must add nothing to the log
  // compared below.
  component->Initialize();
  EXPECT_EQ(kit.log().calls(),
            (std::vector<KitCall>{
                {"EnableLogging", {"true"}},
                {"Init", {testing::kSupportAppKey, testing::kSupportDomain, testing::kSupportAppId}},
                {"SetOnInitializedCallback", {}},
            }));
  for (const char* secret : {testing::kSupportAppKey, testing::kSupportAppId})
    EXPECT_FALSE(console.Contains(secret));
}

// GetIsIntSucc is true before the kit answers and stays true after a failure. It tells a script
// that the start was made, not how it ended.
TEST_F(AIHelpTest, StartCountsAsDoneWhateverTheKitAnswersFromAnyThread) {
  StandardOutputCapture output;
  Wake();
  Lua("note(help:GetIsIntSucc())");
  EXPECT_EQ(Trace(), "true");
  // The answer comes on another thread and goes to standard output, so it can be read without a
  // tick.
  kit.FireInitialized(false, "bad key", Delivery::OtherThread);
  EXPECT_EQ(output.text(), "AIHelp init isSuccess False\nAIHelp init message bad key\n");
  Lua(R"(note(help:GetIsIntSucc()) help:OnAIHelpInitializedCallback(true, "ok"))");
  EXPECT_EQ(Trace(), "true");
  EXPECT_EQ(output.text(),
            "AIHelp init isSuccess False\nAIHelp init message bad key\nAIHelp init isSuccess True\n"
            "AIHelp init message ok\n");
}

TEST_F(AIHelpTest, PlayerInfoAndSupportScreens) {
  Wake();
  Lua(R"(help:SetPlayerInfo("42", "Ann", "vip,payer", '{"level": 9}') help:ShowAIHelp("E001"))");
  EXPECT_EQ(kit.user(), (kits::support::UserConfig{"42", "Ann", "vip,payer", false}));
  EXPECT_EQ(kit.log().Last("Show")->args, std::vector<std::string>{"E001"});
}

}  // namespace
}  // namespace ZuFramework
