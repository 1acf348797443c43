#include "engine/application.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/engine.h"

namespace {

using engine::Application;
using engine::RuntimePlatform;

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { Application::ResetForTests(); }
  void TearDown() override { Application::ResetForTests(); }
};

TEST_F(ApplicationTest, FoldersComeFromTheEngineUnlessSet) {
  engine::EngineOptions options;
  options.persistentDataPath = "/tmp/zu_app_persist";
  options.contentPath = "/srv/content/";
  options.temporaryPath = "/tmp/zu_app_tmp";
  engine::Engine e(options);
  EXPECT_EQ(Application::persistentDataPath(), "/tmp/zu_app_persist");
  EXPECT_EQ(Application::contentPath(), "/srv/content/");
  EXPECT_EQ(Application::contentURL(), "file:///srv/content");
  EXPECT_EQ(Application::dataPath(), "/srv/content/");  // the client's data folder is its content
  EXPECT_EQ(Application::resourcesPath(), "/srv/content/Resources");
  EXPECT_EQ(Application::temporaryCachePath(), "/tmp/zu_app_tmp");

  Application::SetDataPath("/opt/app");
  Application::SetPersistentDataPath("/data/user");
  EXPECT_EQ(Application::dataPath(), "/opt/app");
  EXPECT_EQ(Application::persistentDataPath(), "/data/user");
}

TEST_F(ApplicationTest, ReportsAndroidByDefaultAndOtherPlatformsWhenSet) {
  struct Case {
    RuntimePlatform platform;
    bool editor;
    bool mobile;
  };
  const Case cases[] = {
      {RuntimePlatform::Android, false, true},      {RuntimePlatform::IPhonePlayer, false, true},
      {RuntimePlatform::WebGLPlayer, false, false}, {RuntimePlatform::LinuxEditor, true, false},
      {RuntimePlatform::OSXEditor, true, false},    {RuntimePlatform::WindowsPlayer, false, false},
  };
  EXPECT_EQ(Application::platform(), RuntimePlatform::Android);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(engine::ToString(c.platform)));
    Application::SetPlatform(c.platform);
    EXPECT_EQ(Application::platform(), c.platform);
    EXPECT_EQ(Application::isEditor(), c.editor);
    EXPECT_EQ(Application::isMobilePlatform(), c.mobile);
  }
}

TEST_F(ApplicationTest, BuildAndDeviceValuesHaveDefaultsAndCanBeSet) {
  EXPECT_EQ(Application::version(), "1.0.0");
  EXPECT_EQ(Application::systemLanguage(), engine::SystemLanguage::English);
  EXPECT_EQ(Application::internetReachability(), engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  Application::SetVersion("1.4.2");
  Application::SetIdentifier("com.example.game");
  Application::SetSystemLanguage(engine::SystemLanguage::Korean);
  Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
  EXPECT_EQ(Application::version(), "1.4.2");
  EXPECT_EQ(Application::identifier(), "com.example.game");
  EXPECT_EQ(engine::ToString(Application::systemLanguage()), "Korean");
  EXPECT_EQ(Application::internetReachability(), engine::NetworkReachability::NotReachable);
  EXPECT_EQ(engine::ToString(Application::internetReachability()), "NotReachable");
  EXPECT_EQ(engine::ToString(engine::NetworkReachability::ReachableViaCarrierDataNetwork),
            "ReachableViaCarrierDataNetwork");
  EXPECT_EQ(engine::ToString(static_cast<engine::NetworkReachability>(7)), "Unknown");
}

TEST_F(ApplicationTest, EventsAndQuitReachTheCurrentEngine) {
  EXPECT_THROW(Application::pauseChanged(), std::logic_error);
  Application::Quit();  // nothing to quit

  engine::Engine e;
  std::vector<std::string> seen;
  Application::pauseChanged().Add([&](bool p) { seen.push_back(p ? "paused" : "resumed"); });
  Application::focusChanged().Add([&](bool f) { seen.push_back(f ? "focused" : "unfocused"); });
  Application::quitting().Add([&] { seen.push_back("quit"); });
  e.SimulatePause(true);
  EXPECT_TRUE(Application::isPaused());
  e.SimulateFocus(false);
  EXPECT_FALSE(Application::isFocused());
  Application::Quit();
  EXPECT_TRUE(e.hasQuit() || e.quitRequested());
  EXPECT_EQ(seen, (std::vector<std::string>{"paused", "unfocused", "quit"}));
}

}  // namespace
