#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/lua_binding_proxies.h"
#include "core/zu_attributes.h"
#include "core/zu_context.h"
#include "core/zu_framework_setting.h"
#include "core/zu_initialize_proxy.h"
#include "core/zu_logger.h"
#include "core/zu_plugin.h"
#include "di/container.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "fixtures/temp_folder.h"
#include "game/game_module.h"

namespace {

class GameModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Console::SetStderrEnabled(false);
    fixtures::WriteFile(
        dir_ / "content" / "Resources" / "active_config.yaml",
        "ZuFrameworkSetting:\n  designResolution: [1080, 1920]\n  fullScreenTargetResolution: "
        "[1080, 1920]\n");
    di::Container::ResetProject();
    di::TypeRegistry::ResetProgram();
    ZuFramework::ZuInitializeProxy::ResetForTests();
    ZuFramework::ZuContext::ResetForTests();
  }
  void TearDown() override {
    di::Container::ResetProject();
    di::TypeRegistry::ResetProgram();
    ZuFramework::ZuInitializeProxy::ResetForTests();
    ZuFramework::ZuContext::ResetForTests();
    ZuFramework::LuaBinder::ResetForTests();
    ZuFramework::DelegateFactory::ResetForTests();
    ZuFramework::ZuLogger::ResetForTests();
    engine::Console::SetStderrEnabled(true);
  }

  // The engine over this test's folders, the program's types and the
  // framework's load hooks; `Boot` then runs the start-up.
  std::unique_ptr<engine::Engine> NewEngine(std::function<void()> buildScene = [] {}) {
    auto engine = std::make_unique<engine::Engine>(
        engine::EngineOptions().WithContentPath(dir_ / "content").WithPersistentDataPath(dir_ / "data"));
    game::RegisterProgramTypes(di::TypeRegistry::Program());
    ZuFramework::ZuInitializeProxy::RegisterLoadHooks(*engine);
    engine->RegisterScene("First", std::move(buildScene));
    return engine;
  }

  fixtures::TempFolder temp_;
  const std::filesystem::path dir_ = temp_.path();
};

TEST_F(GameModuleTest, ModulesAreListedInProgramOrder) {
  di::TypeRegistry registry;
  game::RegisterProgramTypes(registry);
  std::vector<std::string> names;
  for (const auto& m : registry.modules()) names.push_back(m->name());
  EXPECT_EQ(names,
            (std::vector<std::string>{"di", "engine", "com.zuvanti.framework", "com.zuvanti.tessel.core",
                                      "com.zuvanti.tessel.logger", "Game"}));
  EXPECT_NE(registry.FindByFullName("Zuvanti.Tessel.Logger.ZuLoggerPlugin"), nullptr);
  EXPECT_NE(registry.FindByFullName("LuaBinder"), nullptr);
  EXPECT_NE(registry.FindByFullName("DelegateFactory"), nullptr);
  EXPECT_NE(registry.FindByFullName("ZuFramework.PacketBuilder"), nullptr);
}

TEST_F(GameModuleTest, BootRunsTheStartupFromTheLoadHooksOverTheProgramRegistry) {
  auto engine = NewEngine();
  engine::ConsoleCapture console(false);
  engine->Boot("First");
  EXPECT_TRUE(console.Contains(engine::LogType::Log,
                               ">> Auto bind ZuComponent -> PacketBuilder As "
                               "[PacketBuilder,INetStreamPacketBuilder] single"));
  EXPECT_TRUE(console.Contains(engine::LogType::Log, "Persist path: " + (dir_ / "data").string()));
  EXPECT_EQ(console.Count(engine::LogType::Exception), 0u);
  EXPECT_TRUE(ZuFramework::LuaBinder::IsSetUp());
  EXPECT_TRUE(ZuFramework::DelegateFactory::IsSetUp());
  EXPECT_NO_THROW(ZuFramework::DelegateFactory::Init());
  auto setting = ZuFramework::ZuContext::Resolve<ZuFramework::ZuFrameworkSetting>();
  EXPECT_EQ(setting->DesignResolution().x, 1080.f);
  EXPECT_TRUE(ZuFramework::ZuPluginManager::Instance()->pluginList()->empty());
}

struct FailingStart {
  static void Fail() { throw std::runtime_error("start-up method failed"); }
};

TEST_F(GameModuleTest, StartupFailureIsWrittenByTheEngineAndTheBootGoesOn) {
  bool sceneBuilt = false;
  auto engine = NewEngine([&] { sceneBuilt = true; });
  di::TypeRegistry::Program()
      .Module(game::kModuleName)
      .Class<FailingStart>("FailingStart", "Game")
      .StaticMethod("Fail", &FailingStart::Fail, ZuFramework::ZuLifecycleStartupAttribute{-1});
  engine::ConsoleCapture console(false);
  engine->Boot("First");
  EXPECT_TRUE(sceneBuilt);
  EXPECT_TRUE(console.Contains("start-up method failed"));
  EXPECT_TRUE(console.Contains(engine::LogType::Log, "Persist path: "));  // the next hook still ran
  EXPECT_EQ(ZuFramework::ZuContext::Instance(), nullptr);
  EXPECT_THROW(ZuFramework::ZuContext::Resolve<ZuFramework::ZuPluginManager>(), std::logic_error);
}

// The first section read is the attribution installer's (its framework
// settings), so the start-up stops at the installer step, before ZuContext.
TEST_F(GameModuleTest, MissingSettingsDocumentFailsAtTheFirstSectionRead) {
  std::filesystem::remove(dir_ / "content" / "Resources" / "active_config.yaml");
  auto engine = NewEngine();
  engine::ConsoleCapture console(false);
  engine->Boot("First");
  EXPECT_EQ(ZuFramework::ZuContext::Instance(), nullptr);
  EXPECT_TRUE(console.Contains(">> Install ZuComponentInstaller -> ZuWoxRuntimeInstaller"));
  EXPECT_TRUE(console.Contains("active_config"));
  EXPECT_THROW(ZuFramework::ZuContext::Resolve<ZuFramework::ZuFrameworkSetting>(), std::logic_error);
}

}  // namespace
