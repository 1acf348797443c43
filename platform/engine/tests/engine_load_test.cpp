// Load hooks and the first scene: timing order, a throwing hook, boot rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

namespace {

using engine::Engine;
using engine::LoadTiming;
using Lines = std::vector<std::string>;

TEST(EngineLoad, HooksRunInTimingOrderAroundTheFirstSceneAndAThrowingHookIsLogged) {
  Engine engine;
  Lines log;
  engine.AddLoadHook(LoadTiming::AfterFirstScene, [&] { log.push_back("after-scene"); });
  engine.AddLoadHook(LoadTiming::BeforeFirstScene, [&] { log.push_back("before-scene"); });
  engine.AddLoadHook(LoadTiming::AfterModulesLoaded, [&] { log.push_back("modules"); });
  engine.AddLoadHook(LoadTiming::Earliest, [&] { log.push_back("earliest.1"); });
  engine.AddLoadHook(LoadTiming::Earliest, [&] {
    log.push_back("earliest.2");
    throw std::runtime_error("hook failed");
  });
  engine.AddLoadHook(LoadTiming::Earliest, [&] { log.push_back("earliest.3"); });
  engine.RegisterScene("Launch", [&] {
    log.push_back("scene");
    engine::GameObject::Create("Launch");
  });
  engine::ConsoleCapture capture(false);
  engine.Boot("Launch");
  EXPECT_EQ(log, (Lines{"earliest.1", "earliest.2", "earliest.3", "modules", "before-scene", "scene",
                        "after-scene"}));
  EXPECT_TRUE(capture.Contains(engine::LogType::Exception, "std::runtime_error: hook failed"));
  EXPECT_EQ(engine.activeSceneName(), "Launch");
  EXPECT_NE(engine::GameObject::Find("Launch"), nullptr);
  EXPECT_THROW(engine.Boot("Launch"), std::logic_error);
}

TEST(EngineLoad, HookAddedDuringLoadingRunsAtItsTiming) {
  Engine engine;
  Lines log;
  engine.AddLoadHook(LoadTiming::Earliest, [&] {
    engine.AddLoadHook(LoadTiming::BeforeFirstScene, [&] { log.push_back("late"); });
    engine.AddLoadHook(LoadTiming::Earliest, [&] { log.push_back("same timing"); });
  });
  engine.RegisterScene("S", [] {});
  engine.Boot("S");
  EXPECT_EQ(log, (Lines{"same timing", "late"}));
}

TEST(EngineLoad, UnknownFirstSceneFailsAfterTheEarlierHooks) {
  Engine engine;
  Lines log;
  engine.AddLoadHook(LoadTiming::BeforeFirstScene, [&] { log.push_back("before"); });
  engine.AddLoadHook(LoadTiming::AfterFirstScene, [&] { log.push_back("after"); });
  EXPECT_THROW(engine.Boot("Missing"), std::invalid_argument);
  EXPECT_EQ(log, (Lines{"before"}));
}

TEST(EngineLoad, SceneBuilderThatThrowsIsLoggedAndLoadingGoesOn) {
  Engine engine;
  Lines log;
  engine.RegisterScene("Broken", [] { throw std::runtime_error("builder failed"); });
  engine.AddLoadHook(LoadTiming::AfterFirstScene, [&] { log.push_back("after"); });
  engine::ConsoleCapture capture(false);
  engine.Boot("Broken");
  EXPECT_TRUE(capture.Contains(engine::LogType::Exception, "builder failed"));
  EXPECT_EQ(log, (Lines{"after"}));
}

}  // namespace
