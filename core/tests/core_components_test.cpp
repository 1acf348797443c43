#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/zu_component.h"
#include "core/zu_context.h"
#include "core/zu_lifecycle_proxy.h"
#include "core/zu_manager.h"
#include "engine/engine.h"
#include "fixtures/logger_state_test.h"

namespace ZuFramework {
namespace {

std::vector<std::string> g_restarts;

template <char Name>
class Recorder : public ZuComponent {
 public:
  static Recorder* Instance() { return s_instance; }
  void Awake() override { s_instance = this; }
  void Restart() override { g_restarts.push_back(std::string(1, Name)); }

 private:
  static inline Recorder* s_instance = nullptr;
};
using A = Recorder<'A'>;
using B = Recorder<'B'>;
using C = Recorder<'C'>;

class Failing : public ZuComponent {
 public:
  void Restart() override { throw std::runtime_error("restart failed"); }
};

class Probe : public ZuComponent {
 public:
  int initialValue = 42;
  int seenInOnInitialize = 0;
  bool loggerSetBeforeOnInitialize = false;
  int initializeCalls = 0;

 protected:
  void OnInitialize() override {
    ++initializeCalls;
    seenInOnInitialize = initialValue;
    loggerSetBeforeOnInitialize = Logger() != nullptr;
  }
};

class TestManager : public ZuManager {
 public:
  using ZuManager::AddComponent;
  using ZuManager::RestartAllComponents;
};

class ComponentsTest : public testing::LoggerStateTest {
 protected:
  void SetUp() override {
    LoggerStateTest::SetUp();
    g_restarts.clear();
    manager = engine::GameObject::Create("Launch")->AddComponent<TestManager>();
  }
  engine::Engine engine_;
  TestManager* manager = nullptr;
};

TEST_F(ComponentsTest, RestartRunsInTheOrderComponentsWereAdded) {
  manager->AddComponent<B>();
  manager->AddComponent<A>();
  manager->AddComponent<C>();
  manager->RestartAllComponents();
  EXPECT_EQ(g_restarts, (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(manager->ComponentList().size(), 3u);
}

TEST_F(ComponentsTest, RestartStopsAtFailingComponentAndTheErrorReachesTheCaller) {
  manager->AddComponent<A>();
  manager->AddComponent<Failing>();
  manager->AddComponent<B>();
  EXPECT_THROW(manager->RestartAllComponents(), std::runtime_error);
  EXPECT_EQ(g_restarts, (std::vector<std::string>{"A"}));
}

TEST_F(ComponentsTest, SameClassAddedTwiceGivesTwoComponentsAndInstanceIsTheLastWoken) {
  manager->AddComponent<A>();
  A* first = A::Instance();
  manager->AddComponent<A>();
  A* second = A::Instance();
  EXPECT_NE(first, second);
  EXPECT_EQ(manager->gameObject()->GetComponents<A>().size(), 2u);
  manager->RestartAllComponents();
  EXPECT_EQ(g_restarts, (std::vector<std::string>{"A", "A"}));
}

TEST_F(ComponentsTest, InstanceIsSetWhenAddComponentReturns) {
  manager->AddComponent<C>();
  ASSERT_NE(C::Instance(), nullptr);
  EXPECT_EQ(C::Instance()->gameObject(), manager->gameObject());
}

TEST_F(ComponentsTest, OnInitializeRunsOnceAfterFieldInitialValuesWithTheLoggerSet) {
  manager->AddComponent<Probe>();
  auto* probe = manager->gameObject()->GetComponent<Probe>();
  EXPECT_EQ(probe->initializeCalls, 1);
  EXPECT_EQ(probe->seenInOnInitialize, 42);
  EXPECT_TRUE(probe->loggerSetBeforeOnInitialize);
  probe->Logger()->Info("hi");
  EXPECT_EQ(testing::WithoutTime(capture->texts().at(0)), "[Info][Probe] hi");
}

TEST_F(ComponentsTest, DestroyedComponentIsSkippedByRestart) {
  manager->AddComponent<A>();
  manager->AddComponent<B>();
  engine::DestroyImmediate(A::Instance());
  manager->RestartAllComponents();
  EXPECT_EQ(g_restarts, (std::vector<std::string>{"B"}));
}

TEST_F(ComponentsTest, ResolveBeforeTheContextExistsFails) {
  ZuContext::ResetForTests();
  EXPECT_THROW(ZuContext::Resolve<int>(), std::logic_error);
}

TEST_F(ComponentsTest, ContextFrameCountStaysZeroUntilTicked) {
  ZuContext context;
  EXPECT_EQ(ZuContext::Instance(), &context);
  engine_.RunFrames(3);
  EXPECT_EQ(context.FrameCount(), 0);
}

TEST_F(ComponentsTest, LifecycleProxyRelaysItsEventsAndCatchesFailingHandlers) {
  engine::ConsoleCapture console(false);
  ZuLifecycleProxy::Startup();
  ZuLifecycleProxy* proxy = ZuLifecycleProxy::Instance();
  ASSERT_NE(proxy, nullptr);
  engine::GameObject* holder = proxy->gameObject();
  EXPECT_EQ(holder->name().rfind("ZuLifecycleProxy[", 0), 0u);
  EXPECT_TRUE(holder->persistent());
  EXPECT_TRUE(holder->hidden());
  int starts = 0;
  proxy->OnStart.Add([&] { ++starts; });
  proxy->OnStart.Add([] { throw std::runtime_error("handler failed"); });
  engine_.RunFrames(1);
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(console.Contains(engine::LogType::Log, "handler failed"));
  EXPECT_TRUE(console.Contains(engine::LogType::Log, holder->name() + "ZuLifecycleProxy Awake"));
  EXPECT_TRUE(console.Contains(engine::LogType::Log, holder->name() + "ZuLifecycleProxy Start"));
  ZuLifecycleProxy::Shutdown();
  EXPECT_EQ(ZuLifecycleProxy::Instance(), nullptr);
  EXPECT_TRUE(console.Contains(engine::LogType::Log, "ZuFramework Shutdown"));
  EXPECT_TRUE(console.Contains(engine::LogType::Log, "ZuLifecycleProxy OnDestroy"));
}

}  // namespace
}  // namespace ZuFramework
