#include <gtest/gtest.h>

#include <thread>

#include "core/lua_binding_proxies.h"
#include "core/zu_async_utils.h"
#include "core/zu_context.h"
#include "core/zu_initialize_proxy.h"
#include "core/zu_plugin.h"
#include "engine/engine.h"
#include "fixtures/settings_fixture.h"
#include "fixtures/temp_folder.h"

// The game module's generated binder and delegate factory stand-ins: outside
// any namespace, as the scan expects them.
struct lua_State;
class LuaBinder {
 public:
  // Keeps the pointer, so a test can see that a call through the proxy arrived at this class.
  static void Bind(lua_State* L) { bound = L; }
  static inline lua_State* bound = nullptr;
};

namespace Tests {
// Has the same class name as the binder above but lies in a namespace; its counter must stay at 0.
class LuaBinder {
 public:
  static void Bind(lua_State*) { ++calls; }
  static inline int calls = 0;
};
}  // namespace Tests

namespace ZuFramework {
namespace {

using BindMethod = ZuComponentAttribute::BindMethod;
using BindScope = ZuComponentAttribute::BindScope;

std::vector<std::string> g_log;

// Early and Zero write down what exists at the moment they run, which turns their log entries into
// checks of the start-up order.
struct Boot {
  static void Early() {
    g_log.push_back(std::string("Early context=") + (ZuContext::Instance() ? "yes" : "no") +
                    " main=" + (ZuAsyncUtils::IsInEngineThread() ? "yes" : "no"));
  }
  static void Zero() {
    // The manager is used directly, so it must be available by order 0. "P" is the id of
    // StartedPlugin.
    g_log.push_back(std::string("Zero context=") + (ZuContext::Instance() ? "yes" : "no") +
                    " plugins=" + (ZuPluginManager::Instance()->GetPluginById("P") ? "yes" : "no"));
  }
  static void FiveA() { g_log.push_back("FiveA"); }
  static void FiveB() { g_log.push_back("FiveB"); }
  static void Both() { g_log.push_back("Both"); }
};

struct IService {
  virtual ~IService() = default;
};
struct IOther {
  virtual ~IOther() = default;
};
// Bound under its own class and both interfaces, and made once.
struct Marked : IService, IOther {};
// Carries the component attribute but cannot be instantiated, so the start-up gives it no binding.
struct AbstractMarked : IService {
  virtual void Pure() = 0;
};
// Has no attribute of its own and is still bound, because the attribute of Marked applies to it.
// Marked is not among the types it is bound as.
struct SubOfMarked : Marked {};
struct Named {};
struct Concrete {};
struct Fresh : IService, IOther {};
struct Outside {};

struct StartedPlugin : ZuPluginBase {
  StartedPlugin() : ZuPluginBase("P") {}
  void OnInitialize() override {
    ZuPluginBase::OnInitialize();
    // Logged before the possible throw, so a failed start still leaves its entry.
    g_log.push_back("plugin started");
    if (fail) throw std::runtime_error("plugin failed");
  }
  static inline bool fail = false;
};

template <int N>
struct TestInstaller : di::Installer {
  // Stays null unless the class was registered with the member injection; below, that is done for
  // the second installer alone.
  std::shared_ptr<ZuFrameworkSetting> setting;
  void InstallBindings() override {
    g_log.push_back("installer " + std::to_string(N) + (setting ? " with setting" : ""));
    // The plugin is bound from inside an installer, which shows that plugins are collected after
    // the installers have run.
    if (N == 2) GetContainer().BindInterfacesAndSelfTo<StartedPlugin>().AsSingle();
    if (N == 3 && fail) throw std::runtime_error("installer failed");
  }
  // Each N has its own flag. It is static because the start-up creates the installer itself, so a
  // test has no object to set it on beforehand.
  static inline bool fail = false;
};

class StartupTest : public testing::SettingsTextFixture {
 protected:
  void SetUp() override {
    SettingsTextFixture::SetUp();
    g_log.clear();
    StartedPlugin::fail = false;
    TestInstaller<3>::fail = false;
    ZuInitializeProxy::ResetForTests();
    ZuContext::ResetForTests();
    ZuAsyncUtils::ResetForTests();
    LuaBinder::ResetForTests();
    DelegateFactory::ResetForTests();

    auto& r = Registry();
    auto& outside = r.Module("other.module");
    // Marked as a component, but its module is not one that the scan takes in, so no binding may
    // appear.
    outside.Class<Outside>("Outside", "Other").Attribute(ZuComponentAttribute{});

    auto& game = r.Module(ZuInitializeProxy::GameModuleName);
    // Registered ahead of the binder outside a namespace, so a search by class name alone would
    // meet this one first.
    game.Class<Tests::LuaBinder>("LuaBinder", "Tests").Attribute(ZuLuaBinderEntry{&Tests::LuaBinder::Bind});
    // Registered out of order, so the scan has to sort. The order -1 runs before the bindings are
    // made, the others after the plugins have started, and the two fives keep the order in which
    // they are registered here.
    game.Class<Boot>("Boot", "Game")
        .StaticMethod("FiveA", &Boot::FiveA, ZuLifecycleStartupAttribute{5})
        .StaticMethod("Zero", &Boot::Zero, ZuLifecycleStartupAttribute{0})
        .StaticMethod("Early", &Boot::Early, ZuLifecycleStartupAttribute{-1})
        .StaticMethod("FiveB", &Boot::FiveB, ZuLifecycleStartupAttribute{5})
        .StaticMethod("Both", &Boot::Both, ZuLifecycleStartupAttribute{7}, ZuLifecycleShutdownAttribute{1});
    game.Class<::LuaBinder>("LuaBinder").Attribute(ZuLuaBinderEntry{&::LuaBinder::Bind});
    // The last entry is what DelegateFactory::Init calls; the other four are left null.
    game.Class<DelegateFactoryStandIn>("DelegateFactory")
        .Attribute(ZuDelegateFactoryEntry{nullptr, nullptr, nullptr, nullptr,
                                          [] { g_log.push_back("factory init"); }});

    auto& mod = r.Module("com.zuvanti.tests");
    mod.Interface<IService>("IService", "Tests");
    mod.Interface<IOther>("IOther", "Tests");
    mod.Class<Marked>("Marked", "Tests")
        .Implements<IService>()
        .Implements<IOther>()
        .Attribute(ZuComponentAttribute{});
    mod.Class<AbstractMarked>("AbstractMarked", "Tests")
        .Implements<IService>()
        .Attribute(ZuComponentAttribute{});
    mod.Class<SubOfMarked>("SubOfMarked", "Tests").Base<Marked>();
    // Bound under an id, cached and, through the last argument, not lazy, as the console line for
    // it shows.
    mod.Class<Named>("Named", "Tests")
        .Attribute(ZuComponentAttribute(std::string("the-id"), BindMethod::TO_SELF, BindScope::CACHE, false));
    // TO_CONCRETE without listed types binds it to nothing: the console line shows empty brackets,
    // and no binding for the class is found.
    mod.Class<Concrete>("Concrete", "Tests")
        .Attribute(ZuComponentAttribute(std::nullopt, BindMethod::TO_CONCRETE));
    // The listed keys decide what it is bound as, so Fresh itself is missing from its line. The
    // empty id prints no id part.
    mod.Class<Fresh>("Fresh", "Tests")
        .Implements<IService>()
        .Implements<IOther>()
        .Attribute(ZuComponentAttribute(std::string(), BindMethod::TO_CONCRETE, BindScope::TRANSIENT, true,
                                        {di::KeyOf<IService>(), di::KeyOf<IOther>()}));
    mod.Class<StartedPlugin>("StartedPlugin", "ZuFramework.Tests").Base<ZuPluginBase>();
    // Injecting this member reads the framework section, so the settings must be bound before an
    // installer is created.
    auto setting = [](auto& self, di::Injector& in) { self.setting = in.Get<ZuFrameworkSetting>(); };
    // InstA and InstC share order 10 and InstB has 0. The run is therefore 2, 1, 3: lowest order
    // first, equal ones as registered.
    mod.Class<TestInstaller<1>>("InstA", "Tests")
        .Base<di::Installer>()
        .Attribute(ZuComponentInstallerAttribute{10});
    mod.Class<TestInstaller<2>>("InstB", "Tests")
        .Base<di::Installer>()
        .Attribute(ZuComponentInstallerAttribute{0})
        .Members(setting);
    mod.Class<TestInstaller<3>>("InstC", "Tests")
        .Base<di::Installer>()
        .Attribute(ZuComponentInstallerAttribute{10});
  }
  void TearDown() override {
    // The resets come before the container is destroyed, because the proxy and the context both
    // hold a pointer to it.
    ZuInitializeProxy::ResetForTests();
    ZuContext::ResetForTests();
    ZuAsyncUtils::ResetForTests();
    LuaBinder::ResetForTests();
    DelegateFactory::ResetForTests();
    container_.reset();
    SettingsTextFixture::TearDown();
  }

  di::Container& NewContainer() {
    // Replacing the pointer destroys an earlier container, so references handed out before become
    // invalid.
    container_ = std::make_unique<di::Container>(Registry());
    return *container_;
  }

  // The console's start-up lines (plain texts the start-up writes itself).
  static std::vector<std::string> StartupLines(const engine::ConsoleCapture& console) {
    std::vector<std::string> out;
    // A search from the end that may match at position 0 alone is a test for a prefix. Lines with
    // other beginnings are left out of the transcript.
    for (const auto& line : console.Messages(engine::LogType::Log))
      if (line.rfind(">> ", 0) == 0 || line.rfind("<< ", 0) == 0 || line.rfind("ZuFramework", 0) == 0 ||
          line.rfind("Asset Layout", 0) == 0)
        out.push_back(line);
    return out;
  }

  // An empty type that exists to be registered; its behaviour lies in the functions of the
  // attribute.
  struct DelegateFactoryStandIn {};
  fixtures::TempFolder persist_;
  engine::Engine engine_{engine::EngineOptions().WithPersistentDataPath(persist_.path())};
};

TEST_F(StartupTest, ConsoleTranscriptOfAWholeStartup) {
  engine::ConsoleCapture console(false);
  ZuInitializeProxy::Startup(Registry(), engine_, NewContainer());
  // Boot gives five start-up lines, one for each method with that attribute, and a shutdown line
  // for Both. They come before the first event, so the scan is finished before a method is called.
  EXPECT_EQ(
      StartupLines(console),
      (std::vector<std::string>{
          "ZuFramework startup ...",
          "Asset Layout Type -> Module First",
          "<< ZuLifecycleStartup >> -- Boot",
          "<< ZuLifecycleStartup >> -- Boot",
          "<< ZuLifecycleStartup >> -- Boot",
          "<< ZuLifecycleStartup >> -- Boot",
          "<< ZuLifecycleStartup >> -- Boot",
          "<< ZuLifecycleShutdown >> -- Boot",
          ">> Invoke StartupEvent [-1] -> Boot.Early",
          ">> ZuSettings bind 'IZuSetting' -> 'ZuFrameworkSetting'",
          ">> ZuSettings bind 'IZuSetting' -> 'ZuPlayerSettingAndroid'",
          ">> Auto bind ZuComponent -> ZuContext As [ZuContext,IInitializable,IDisposable,ITickable] single "
          "NonLazy",
          ">> Auto bind ZuComponent -> ZuSettingsReaderRuntime As "
          "[ZuSettingsReaderRuntime,IZuSettingsReader] "
          "withId \"IZuSettingsReader_Runtime\" single",
          ">> Auto bind ZuComponent -> Marked As [Marked,IService,IOther] single",
          ">> Auto bind ZuComponent -> SubOfMarked As [SubOfMarked,IService,IOther] single",
          ">> Auto bind ZuComponent -> Named As [Named] withId \"the-id\" cached NonLazy",
          ">> Auto bind ZuComponent -> Concrete As [] single",
          ">> Auto bind ZuComponent -> Fresh As [IService,IOther] transient",
          ">> Install ZuComponentInstaller -> InstB",
          ">> Install ZuComponentInstaller -> InstA",
          ">> Install ZuComponentInstaller -> InstC",
          ">> Startup event [0] -> Boot.Zero",
          ">> Startup event [5] -> Boot.FiveA",
          ">> Startup event [5] -> Boot.FiveB",
          ">> Startup event [7] -> Boot.Both",
      }));
}

TEST_F(StartupTest, MethodsRunAtTheirStepsAndInstallersKeepDiscoveryOrderForEqualOrder) {
  ZuInitializeProxy::Startup(Registry(), engine_, NewContainer());
  // Early finds no context but does find the engine thread recorded, while Zero finds the context
  // and the started plugin.
  EXPECT_EQ(g_log, (std::vector<std::string>{"Early context=no main=yes", "installer 2 with setting",
                                             "installer 1", "installer 3", "plugin started",
                                             "Zero context=yes plugins=yes", "FiveA", "FiveB", "Both"}));
  EXPECT_TRUE(ZuInitializeProxy::IsStarted());
  EXPECT_EQ(ZuInitializeProxy::Container(), container_.get());
  ASSERT_EQ(ZuInitializeProxy::shutdownMethods().size(), 1u);
  EXPECT_EQ(ZuInitializeProxy::shutdownMethods()[0].method->name(), "Both");
  // Both has order 7 at start-up and 1 at shutdown; the two attributes are kept apart.
  EXPECT_EQ(ZuInitializeProxy::shutdownMethods()[0].order, 1);
}

TEST_F(StartupTest, ContextIsMadeAtStepElevenWithFrameCountZeroAndBindingsFollowTheirAttributes) {
  ZuInitializeProxy::Startup(Registry(), engine_, NewContainer());
  ASSERT_NE(ZuContext::Instance(), nullptr);
  EXPECT_EQ(ZuContext::Instance()->FrameCount(), 0);
  EXPECT_EQ(ZuContext::Resolve<ZuContext>().get(), ZuContext::Instance());
  EXPECT_TRUE(ZuContext::Instance()->SignalBus);
  EXPECT_EQ(ZuContext::Instance()->Container, container_.get());
  EXPECT_EQ(ZuContext::Resolve<Marked>(), ZuContext::Resolve<Marked>());  // single
  auto& c = *container_;
  EXPECT_FALSE(c.HasBinding<Outside>());         // module outside the two prefixes
  EXPECT_FALSE(c.HasBinding<AbstractMarked>());  // abstract
  EXPECT_TRUE(c.HasBinding<Named>("the-id"));
  // The id is part of the binding, so asking without it finds nothing although the class is bound.
  EXPECT_FALSE(c.HasBinding<Named>());
  EXPECT_FALSE(c.HasBinding<Concrete>());
  EXPECT_TRUE(c.HasBinding<IOther>());
  engine_.RunFrames(2);
  // Running two engine frames leaves the context's own count at 0.
  EXPECT_EQ(ZuContext::Instance()->FrameCount(), 0);
}

TEST_F(StartupTest, OnlyTheBinderOutsideAnyNamespaceIsHandedToTheProxy) {
  ZuInitializeProxy::Startup(Registry(), engine_, NewContainer());
  // A made-up address that is stored and compared but not dereferenced.
  lua_State* fake = reinterpret_cast<lua_State*>(0x1234);
  // Inside this namespace the plain name means the framework's proxy; the game's class has to be
  // written with leading colons.
  LuaBinder::Bind(fake);
  EXPECT_EQ(::LuaBinder::bound, fake);
  EXPECT_EQ(Tests::LuaBinder::calls, 0);
  DelegateFactory::Init();
  EXPECT_EQ(g_log.back(), "factory init");
  EXPECT_THROW(DelegateFactory::CreateDelegate(di::KeyOf<int>(), std::any()), std::logic_error);
}

TEST_F(StartupTest, ProxiesFailBeforeSetup) {
  // The fixture has just reset both proxies, and until a start-up hands them a target their calls
  // throw.
  EXPECT_THROW(LuaBinder::Bind(nullptr), std::logic_error);
  EXPECT_THROW(DelegateFactory::Init(), std::logic_error);
}

TEST_F(StartupTest, FailureAtInstallerStepLeavesResolveFailing) {
  TestInstaller<3>::fail = true;
  EXPECT_THROW(ZuInitializeProxy::Startup(Registry(), engine_, NewContainer()), std::runtime_error);
  // The installers run before the context is created, so the exception leaves Startup without one.
  EXPECT_EQ(ZuContext::Instance(), nullptr);
  EXPECT_THROW(ZuContext::Resolve<ZuPluginManager>(), std::logic_error);
  // The started flag is set before the work is finished and is not taken back on failure.
  EXPECT_TRUE(ZuInitializeProxy::IsStarted());
  EXPECT_TRUE(container_->HasBinding<ZuPluginManager>());  // earlier bindings stay
}

TEST_F(StartupTest, FailingPluginStopsAtStepTwelve) {
  StartedPlugin::fail = true;
  EXPECT_THROW(ZuInitializeProxy::Startup(Registry(), engine_, NewContainer()), std::runtime_error);
  // Nothing follows the plugin's entry, so the methods of order 0 and above were not called.
  EXPECT_EQ(g_log.back(), "plugin started");
  // The context was made one step earlier and stays usable after the failure.
  EXPECT_NE(ZuContext::Instance(), nullptr);
  EXPECT_TRUE(ZuContext::Resolve<ZuPluginManager>());
}

TEST_F(StartupTest, MissingSettingsDocumentFailsWhereASectionIsFirstNeeded) {
  SetDocument(std::nullopt);
  EXPECT_THROW(ZuInitializeProxy::Startup(Registry(), engine_, NewContainer()), std::runtime_error);
  // No installer got as far as its own entry: the one that runs first needs the framework section,
  // and reading it fails without a document.
  EXPECT_EQ(g_log, (std::vector<std::string>{"Early context=no main=yes"}));
}

TEST_F(StartupTest, SecondRuntimeInitializePassesThroughShutdownAndStartsAgain) {
  auto& c = NewContainer();
  ZuInitializeProxy::RuntimeInitialize(Registry(), engine_, c);
  engine::ConsoleCapture console(false);
  // Drops the entries of the first run, so the front of the log belongs to the second.
  g_log.clear();
  // The same container now holds every framework binding twice, so the first
  // section an installer asks for is ambiguous and the second start-up ends there.
  EXPECT_THROW(ZuInitializeProxy::RuntimeInitialize(Registry(), engine_, c), di::ResolveError);
  const auto lines = StartupLines(console);
  // An assertion rather than an expectation, since the next lines index into the list.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ZuFramework shutdown ...");
  EXPECT_EQ(lines[1], "ZuFramework startup ...");
  // Early now sees a context: the one from the first run is still there when the second start-up
  // begins.
  EXPECT_EQ(g_log.front(), "Early context=yes main=yes");
  EXPECT_TRUE(ZuInitializeProxy::IsStarted());
}

TEST_F(StartupTest, MainThreadIsRecordedByTheStartup) {
  EXPECT_EQ(ZuAsyncUtils::MainThreadID(), 2147483647);
  // Until a start-up has recorded a thread, even the thread running the test does not count as the
  // engine's.
  EXPECT_FALSE(ZuAsyncUtils::IsInEngineThread());
  ZuInitializeProxy::Startup(Registry(), engine_, NewContainer());
  EXPECT_TRUE(ZuAsyncUtils::IsInEngineThread());
  // Starts as true, so the check below fails if the worker does not write its answer.
  bool workerIsMain = true;
  std::thread worker([&] { workerIsMain = ZuAsyncUtils::IsInEngineThread(); });
  worker.join();
  EXPECT_FALSE(workerIsMain);
}

TEST_F(StartupTest, SdkInitializeWritesThePersistPath) {
  engine::ConsoleCapture console(false);
  // Needs the engine alone; no container or start-up comes before it.
  ZuInitializeProxy::SdkInitialize(engine_);
  EXPECT_EQ(console.Messages(engine::LogType::Log),
            (std::vector<std::string>{"Persist path: " + persist_.path().string()}));
}

TEST_F(StartupTest, InstanceMethodWithStartupAttributeFailsWhenItsTurnComes) {
  struct WithInstance {};
  // The order -5 comes ahead of Early's -1, so the exception is thrown before Boot logs something.
  // The method is accepted at registration and fails when it is to be called.
  Registry()
      .Module("com.zuvanti.bad")
      .Class<WithInstance>("WithInstance", "Tests")
      .InstanceMethod("Run", 0, ZuLifecycleStartupAttribute{-5});
  EXPECT_THROW(ZuInitializeProxy::Startup(Registry(), engine_, NewContainer()), std::logic_error);
  EXPECT_TRUE(g_log.empty());
}

}  // namespace
}  // namespace ZuFramework
