// The context from the load hook to quit: configuration, plugin manager,
// start-up, player hooks, the throttled hand-off and destruction.
#include "tessel/tessel_context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "di/type_registry.h"
#include "engine/preferences.h"
#include "fixtures/temp_folder.h"
#include "netio/http_client.h"
#include "tasks/frame_waits.h"
#include "tessel/register.h"
#include "tessel_test_support.h"

namespace Zuvanti::Tessel::Core {
namespace {

namespace proto = zuvanti::tessel::proto;

// Shared by all recording plugins in call order, with entries such as "A.Initialize". It is
// global, so it outlives a test; the fixture empties it before and after each one, and tests clear
// it midway to compare only the calls that follow.
std::vector<std::string> g_journal;  // main thread, except where a test says

class RecordingPlugin : public ZuPlugin {
 public:
  // Doubles as the journal prefix. It is virtual so that a SubOfA writes "SubOfA." entries
  // although it inherits the hooks through PluginA.
  virtual std::string Name() const = 0;
  void Initialize() override { Note("Initialize"); }
  void OnStartUp() override { Note("OnStartUp"); }
  void Destroy() override { Note("Destroy"); }
  void OnAppPause(bool paused) override { Note(std::string("OnAppPause ") + (paused ? "true" : "false")); }
  void OnAppFocus(bool focused) override { Note(std::string("OnAppFocus ") + (focused ? "true" : "false")); }
  void OnGamePlayerLogin(const std::string& uid, const std::optional<TesselExtraParams>& extra) override {
    // Records whether extras came at all, and how many: two entries give "OnGamePlayerLogin u2
    // with 2", no extras give "OnGamePlayerLogin u1 without". An empty set would read "with 0", so
    // absent and empty stay distinct.
    std::string text =
        "OnGamePlayerLogin " + uid + (extra ? " with " + std::to_string(extra->size()) : " without");
    // Noted before the hook runs, so that whatever the hook adds to the journal comes after this
    // login.
    Note(text);
    if (auto hook = onLogin) hook();  // a copy: the hook may clear onLogin
  }
  void OnGamePlayerLogout() override { Note("OnGamePlayerLogout"); }
  std::function<void()> onLogin;

 protected:
  void Note(const std::string& what) { g_journal.push_back(Name() + "." + what); }
};

class PluginA : public RecordingPlugin {
 public:
  std::string Name() const override { return "A"; }
};
class SubOfA : public PluginA {
 public:
  std::string Name() const override { return "SubOfA"; }
};
class PluginB : public RecordingPlugin {
 public:
  std::string Name() const override { return "B"; }
  // Notes the call first and then throws. The journal thus proves that the destruction was
  // reached, and the quit test can check that the plugin after it is still destroyed.
  void Destroy() override {
    RecordingPlugin::Destroy();
    throw std::runtime_error("B cannot be destroyed cleanly");
  }
};
class PluginC : public RecordingPlugin {
 public:
  std::string Name() const override { return "C"; }
};
// Registered without a ZuPlugin base: adding or getting it by type key yields null, not an
// exception.
class NotAPlugin {};
class NoFactoryPlugin : public ZuPlugin {
 public:
  // Declaring this constructor removes the implicit default one, so the registry knows the type as
  // a plugin but cannot build it. AddPlugin answers that with std::invalid_argument.
  explicit NoFactoryPlugin(int) {}
};

class ContextTest : public testing::KitTest {
 protected:
  ContextTest() {
    g_journal.clear();
    RegisterTypes(registry);
    auto& m = registry.Module("tests");
    m.Class<RecordingPlugin>("RecordingPlugin").Base<ZuPlugin>();
    m.Class<PluginA>("PluginA").Base<RecordingPlugin>();
    m.Class<SubOfA>("SubOfA").Base<PluginA>();
    m.Class<PluginB>("PluginB").Base<RecordingPlugin>();
    m.Class<PluginC>("PluginC").Base<RecordingPlugin>();
    m.Class<NotAPlugin>("NotAPlugin");
    m.Class<NoFactoryPlugin>("NoFactoryPlugin").Base<ZuPlugin>();
    // The manager gets a pointer to the fixture's own member, so the registry has to live as long
    // as the plugins are being added. The classes above are registered first.
    TesselPluginMgr::SetTypeRegistry(&registry);
    // Nothing listens on the loopback's port 1: a started worker's requests
    // are refused at once.
    TesselCoreConfig::SetServiceRoots("https://127.0.0.1:1/release/logsrv/api",
                                      "https://127.0.0.1:1/test/logsrv/api");
    engine.RegisterScene("Empty", [] {});
    // Must come before engine.Boot, because the hooks registered here install the kit during the
    // boot.
    RegisterLoadHooks(engine);
  }
  ~ContextTest() override { g_journal.clear(); }

  // Writes the file the wake-up step looks for. Call it before the first frame; a test that leaves
  // it out runs with a null config and gets one logged error.
  void WriteConfig(const std::string& json) {
    fixtures::WriteFile(temp.path() / "content" / "Resources" / "TesselCoreConfig.json", json);
  }
  // Boots (the load hooks install the kit) and lets every level through so
  // that the kit's debug and info lines show.
  TesselContext& Boot() {
    engine.Boot("Empty");
    // Set after the boot, not before: the installation sets the level to WARN itself and would
    // undo an earlier choice.
    ZuLogger::SetLevel(ZuLogLevel::DEBUG);
    return *TesselContext::Instance();
  }
  template <class T>
  std::shared_ptr<ZuPlugin> Add(TesselContext& ctx) {
    // Takes the runtime type-key route through the registry, so the result is a base pointer that
    // callers cast when they need the concrete plugin. Types defined inside a test are not
    // registered and use the typed AddPlugin instead.
    return ctx.AddPlugin(di::KeyOf<T>());
  }

  di::TypeRegistry registry;
};

TEST_F(ContextTest, InstallSetsTheLevelRootAndHttpThenTheFirstFrameStartsAndWakes) {
  WriteConfig(R"({"appId": "app-7", "appSecret": "s3cr3t-value"})");
  // Starts from a level other than WARN, so that finding WARN after the boot shows the
  // installation changed it.
  ZuLogger::SetLevel(ZuLogLevel::ERROR);
  engine.Boot("Empty");
  EXPECT_TRUE(console.Contains(engine::LogType::Warning, "Set Log level to ==> WARN"));
  EXPECT_EQ(ZuLogger::GetLevel(), ZuLogLevel::WARN);
  EXPECT_TRUE(netio::HttpClient::IsSetUp());
  // No environment is stored, so the default "Test" applies and selects the second of the two
  // roots given in the fixture.
  EXPECT_EQ(TesselCoreConfig::CGI_ROOT(), "https://127.0.0.1:1/test/logsrv/api");
  EXPECT_EQ(TesselCoreConfig::APPLICATION_PERSISTENT_DATA_PATH(), (temp.path() / "data").string());
  // Opened up again so that the info line about the configuration, checked after the first tick,
  // gets through.
  ZuLogger::SetLevel(ZuLogLevel::DEBUG);

  TesselContext* ctx = TesselContext::Instance();
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(TesselContext::Instance(), ctx) << "one context";
  engine::GameObject* holder = engine::GameObject::Find(TesselContext::HOLDER_NAME);
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(holder->hidden());
  EXPECT_TRUE(holder->persistent());
  ASSERT_NE(engine::GameObject::Find(AsyncUtils::HOLDER_NAME), nullptr);

  auto early = Add<PluginA>(*ctx);
  EXPECT_TRUE(g_journal.empty()) << "added before the start: nothing yet";
  EXPECT_EQ(ctx->config(), nullptr) << "the wake-up step runs in the first pass";
  engine.Tick();  // frame 1: Start (plugins initialised), then the first pass (WakeUp)
  EXPECT_EQ(g_journal, std::vector<std::string>{"A.Initialize"});
  ASSERT_NE(ctx->config(), nullptr);
  EXPECT_EQ(ctx->config()->appId, "app-7");
  EXPECT_EQ(ctx->config()->appSecret, "s3cr3t-value");
  EXPECT_EQ(CountContaining("[Info][Tessel][TesselContext] TesselCoreConfig[app-7]"), 1u);
  // The tick above and these three frames make four, yet frameCount is 3: it is the number of the
  // latest pass and not a tally of passes. The log prefix "F:3" below shows the same number.
  engine.RunFrames(3);
  EXPECT_EQ(ctx->frameCount(), 3) << "the frame number of the latest pass";
  ZuLogger::SetLogFrameSeqNumberEnable(true);
  ZuLogger::GetLogger("Probe")->Warn("frame");
  EXPECT_TRUE(console.Contains(engine::LogType::Warning, "[Warning][F:3][Probe] frame"));
  // Searches for the beginning of the secret, not the whole value, so a shortened secret in any
  // console line would fail too. The configuration's own info line shows only the app id.
  for (const auto& line : console.lines())
    EXPECT_EQ(line.message.find("s3cr3t"), std::string::npos) << line.message;
}

TEST_F(ContextTest, AMissingConfigurationLogsOneErrorAndTheContextRuns) {
  TesselContext& ctx = Boot();
  // Several frames run so that an error repeated on later passes would push the counts above one.
  engine.RunFrames(5);
  EXPECT_EQ(ctx.config(), nullptr);
  EXPECT_EQ(CountContaining("[Error][Tessel][TesselContext] TesselCoreConfig not found!"), 1u);
  EXPECT_EQ(console.Count(engine::LogType::Error), 1u);
}

TEST_F(ContextTest, ServiceRootFollowsTheEnvironmentAtInitializeOnly) {
  struct Case {
    const char* stored;  // null: nothing stored, the asset's default "Test"
    const char* root;
  };
  // Only "Release" selects the first root. "Beta", "Test" and an unset name all end at the second.
  const Case cases[] = {{"Release", "https://127.0.0.1:1/release/logsrv/api"},
                        {"Beta", "https://127.0.0.1:1/test/logsrv/api"},
                        {"Test", "https://127.0.0.1:1/test/logsrv/api"},
                        {nullptr, "https://127.0.0.1:1/test/logsrv/api"}};
  for (const Case& c : cases) {
    // Both the stored preference and the settings singleton are dropped, so that a case sees
    // neither the stored name nor a remembered one from the case before.
    engine::Preferences::DeleteAll();
    ZuFramework::GameSettings::ResetForTests();
    if (c.stored != nullptr)
      engine::Preferences::SetString(ZuFramework::GameSettings::EnvironmentNamePrefsKey, c.stored);
    TesselCoreConfig::Initialize();
    EXPECT_EQ(TesselCoreConfig::CGI_ROOT(), c.root) << (c.stored ? c.stored : "unset");
  }
  engine::Preferences::SetString(ZuFramework::GameSettings::EnvironmentNamePrefsKey, "Release");
  TesselCoreConfig::Initialize();
  // Changes the environment without another Initialize. The root was fixed when Initialize ran, so
  // it still belongs to "Release".
  ZuFramework::GameSettings::Instance()->SetEnvironmentName("Test");
  EXPECT_EQ(TesselCoreConfig::CGI_ROOT(), "https://127.0.0.1:1/release/logsrv/api")
      << "a later switch keeps the root";
}

TEST_F(ContextTest, StartUpBeforeTheFirstFrameAndTwice) {
  TesselContext& ctx = Boot();
  Add<PluginA>(ctx);
  // Called before any frame, so the plugins are not initialised yet. The manager only remembers
  // the request, while the login worker begins inside this call.
  ctx.StartUp();
  EXPECT_TRUE(g_journal.empty()) << "start-up waits for the initialisation";
  EXPECT_TRUE(ctx.pluginMgr()->isStartUpRequested());
  EXPECT_EQ(CountContaining("GetDeviceIDForAndroid  req"), 1u) << "the worker starts at once";
  engine.Tick();
  // The first frame settles the remembered request: Initialize comes first, then OnStartUp.
  EXPECT_EQ(g_journal, (std::vector<std::string>{"A.Initialize", "A.OnStartUp"}));
  // The repeat does not reach the plugins again, but it does log its event and start a second
  // worker, which joins the login already under way.
  ctx.StartUp();
  EXPECT_EQ(g_journal.size(), 2u) << "one start-up per context";
  EXPECT_EQ(CountContaining("[TesselLogin] reuse completion source"), 1u)
      << "each StartUp starts a worker; the second joins the first one's login";
  EXPECT_EQ(CountContaining("StartUpPlugins already done"), 1u);
  EXPECT_EQ(CountContaining("[Event][Tessel][TesselContext] StartUp"), 2u);
}

TEST_F(ContextTest, AddAndGetFollowTheTypesClassTree) {
  TesselContext& ctx = Boot();
  // A row sets add or get, not both. The last row sets neither, so it goes to GetPlugin with an
  // absent type and gets null.
  struct Step {
    std::optional<di::TypeKey> add;  // nullopt with get set: a GetPlugin step
    std::optional<di::TypeKey> get;
    const char* expected;  // Name() of the plugin returned, or "none"
  };
  auto name = [](const std::shared_ptr<ZuPlugin>& p) -> std::string {
    // The cast separates "no plugin" from a plugin that is not a RecordingPlugin, which would show
    // as "bare"; no row expects that.
    auto rec = std::dynamic_pointer_cast<RecordingPlugin>(p);
    return p == nullptr ? "none" : rec ? rec->Name() : "bare";
  };
  const Step steps[] = {
      {di::KeyOf<PluginA>(), {}, "A"},
      {di::KeyOf<PluginA>(), {}, "A"},      // the same type again: the first plugin
      {di::KeyOf<SubOfA>(), {}, "SubOfA"},  // a subclass after its base: a second plugin
      {{}, di::KeyOf<SubOfA>(), "SubOfA"},
      {{}, di::KeyOf<PluginA>(), "A"},
      {{}, di::KeyOf<ZuPlugin>(), "A"},  // ZuPlugin itself: the first plugin
      {{}, di::KeyOf<RecordingPlugin>(), "A"},
      {di::KeyOf<PluginC>(), {}, "C"},
      {di::KeyOf<NotAPlugin>(), {}, "none"},
      {{}, di::KeyOf<NotAPlugin>(), "none"},
      {{}, di::KeyOf<PluginB>(), "none"},
      {di::KeyOf<int>(), {}, "none"},  // not in the registry
      {{}, {}, "none"},                // absent type
  };
  // The rows share one context, so their order matters. A request is met by the first plugin added
  // whose class is the asked type or derives from it. PluginA does not satisfy SubOfA, so SubOfA
  // is added as a second plugin, while later lookups of PluginA still find A.
  for (const Step& s : steps) {
    auto got = s.add ? ctx.AddPlugin(s.add) : ctx.GetPlugin(s.get);
    EXPECT_EQ(name(got), s.expected);
  }
  // A, SubOfA and C. The repeated PluginA and the refused types left nothing behind.
  EXPECT_EQ(ctx.pluginMgr()->plugins().size(), 3u);
  EXPECT_EQ(CountContaining("Add plugin PluginA"), 1u);
  EXPECT_EQ(CountContaining("Add plugin "), 3u);
  EXPECT_THROW(ctx.AddPlugin(di::KeyOf<NoFactoryPlugin>()), std::invalid_argument);

  // A base after its subclass gives the subclass's plugin.
  auto& mgr = *ctx.pluginMgr();
  // A second manager on the same context with an empty list, so the reverse order can be tried
  // without the plugins added above. SubOfA already is a PluginA, so asking for the base creates
  // nothing.
  TesselPluginMgr fresh(TesselContext::SharedInstance());
  fresh.AddPlugin(di::KeyOf<SubOfA>());
  EXPECT_EQ(name(fresh.AddPlugin(di::KeyOf<PluginA>())), "SubOfA");
  EXPECT_EQ(fresh.plugins().size(), 1u);
  EXPECT_EQ(mgr.GetPlugin<PluginA>()->Name(), "A") << "the typed forms agree";
  EXPECT_EQ(ctx.AddPlugin<PluginC>()->Name(), "C");
  EXPECT_EQ(ctx.pluginMgr()->plugins()[0]->ctx().get(), &ctx);
}

TEST_F(ContextTest, ALatePluginIsInitialisedAndStartedInsideAddPlugin) {
  TesselContext& ctx = Boot();
  // The plugins must be initialised before StartUp for it to complete at once; without this tick
  // the request would stay pending.
  engine.Tick();
  ctx.StartUp();
  ASSERT_TRUE(ctx.pluginMgr()->isStartUpDone());
  Add<PluginA>(ctx);
  EXPECT_EQ(g_journal, (std::vector<std::string>{"A.Initialize", "A.OnStartUp"}));

  // Errors of those calls reach the caller; the plugin stays.
  class FailingStart : public ZuPlugin {
   public:
    void OnStartUp() override { throw std::runtime_error("cannot start"); }
  };
  // The error comes from OnStartUp, which AddPlugin runs because start-up is already done. The
  // plugin is in the list despite the error, so the next lookup finds it.
  EXPECT_THROW(ctx.AddPlugin<FailingStart>(), std::runtime_error);
  EXPECT_NE(ctx.GetPlugin<FailingStart>(), nullptr);
}

TEST_F(ContextTest, AHookThatAddsAPluginDuringAFanOutMissesNoCall) {
  TesselContext& ctx = Boot();
  engine.Tick();
  ctx.StartUp();
  // The static cast is valid because the manager was empty, so the plugin returned is a PluginA
  // and not one of another class.
  auto a = std::static_pointer_cast<PluginA>(Add<PluginA>(ctx));
  Add<PluginB>(ctx);
  g_journal.clear();
  a->onLogin = [&] {
    // Makes the hook fire for the first login only. It destroys the callable stored in the plugin,
    // which is why the plugin runs a copy.
    a->onLogin = nullptr;
    Add<PluginC>(ctx);
  };
  ctx.OnGamePlayerLogin("u1");
  // C is added while A handles the login. It is initialised and started on the spot, and the
  // running pass still reaches it after B, so C is started before it hears of the player.
  EXPECT_EQ(g_journal,
            (std::vector<std::string>{"A.OnGamePlayerLogin u1 without", "C.Initialize", "C.OnStartUp",
                                      "B.OnGamePlayerLogin u1 without", "C.OnGamePlayerLogin u1 without"}));
  g_journal.clear();
  ctx.OnGamePlayerLogin("u2", TesselExtraParams{{"Platform", "android"}, {"Environment", "qa"}});
  ctx.OnGamePlayerLogout();
  EXPECT_EQ(g_journal,
            (std::vector<std::string>{"A.OnGamePlayerLogin u2 with 2", "B.OnGamePlayerLogin u2 with 2",
                                      "C.OnGamePlayerLogin u2 with 2", "A.OnGamePlayerLogout",
                                      "B.OnGamePlayerLogout", "C.OnGamePlayerLogout"}));
  EXPECT_EQ(CountContaining("[Event][Tessel][TesselContext] OnGamePlayerLogin: u1 "), 1u);
  // The extras print in key order: Environment comes before Platform although the call listed them
  // the other way round.
  EXPECT_EQ(CountContaining("OnGamePlayerLogin: u2 {Environment=qa, Platform=android}"), 1u);
  EXPECT_EQ(console.Count(engine::LogType::Error), 1u) << "only the missing configuration";
}

TEST_F(ContextTest, AwaitedFanOutGoesOneAtATimeAndLogsAFailure) {
  class SlowPlugin : public ZuPlugin {
   public:
    // Suspends before touching the request. If the pass did not wait for it, "last;" would come
    // ahead of "slow;" in the uid, which serves here as a trace of the order.
    tasks::Task<void> OnTesselPullParam(proto::LogSrvPullReq& req) override {
      co_await tasks::NextFrame();
      req.set_uid(req.uid() + "slow;");
    }
  };
  class FailingPlugin : public ZuPlugin {
   public:
    // This is no coroutine: it throws from the call itself, before a task exists. The pass
    // therefore has to guard the call as well as the await.
    tasks::Task<void> OnTesselPullParam(proto::LogSrvPullReq&) override {
      throw std::runtime_error("pull hook broke");
    }
  };
  class LastPlugin : public ZuPlugin {
   public:
    tasks::Task<void> OnTesselPullParam(proto::LogSrvPullReq& req) override {
      req.set_uid(req.uid() + "last;");
      co_return;
    }
  };
  TesselContext& ctx = Boot();
  ctx.AddPlugin<SlowPlugin>();
  ctx.AddPlugin<FailingPlugin>();
  ctx.AddPlugin<LastPlugin>();
  proto::LogSrvPullReq req;
  // The pass starts at once and stops at the first plugin's wait. The lambda holds req by
  // reference, so req must outlive the pass.
  tasks::Task<void> pass =
      ctx.pluginMgr()->ForEachPluginDoAsync([&](ZuPlugin& p) { return p.OnTesselPullParam(req); });
  EXPECT_EQ(req.uid(), "") << "the first hook waits a frame; nobody runs ahead of it";
  engine.RunFrames(3);
  // One plugin's failure is logged and does not fail the pass, and the plugin after it still gets
  // its turn.
  ASSERT_EQ(pass.Status(), tasks::TaskStatus::Succeeded);
  EXPECT_EQ(req.uid(), "slow;last;");
  EXPECT_EQ(CountContaining("[Error][Tessel][TesselPluginMgr]\nruntime_error:pull hook broke"), 1u);
}

TEST_F(ContextTest, RunOnMainThreadLimitedInlineQueuedAndWithoutAContext) {
  TesselContext& ctx = Boot();
  bool inline_ = false;
  TesselContext::RunOnMainThreadLimited([&] { inline_ = true; });
  EXPECT_TRUE(inline_);
  // On the main thread the action runs inside this call. Its exception is logged as a warning and
  // does not reach the caller.
  TesselContext::RunOnMainThreadLimited([] { throw std::runtime_error("inline broke"); });
  EXPECT_EQ(CountContaining("[Warning][Tessel][TesselContext]\nruntime_error:inline broke"), 1u);

  std::vector<std::string> order;
  bool configSeen = false;
  std::thread worker([&] {
    TesselContext::RunOnMainThreadLimited([&] {
      order.push_back("first");
      // This test writes no configuration, so the logged "not found" line is what shows here that
      // the wake-up step has already run.
      configSeen = ctx.config() != nullptr || CountContaining("TesselCoreConfig not found!") == 1;
    });
    TesselContext::RunOnMainThreadLimited([&] { order.push_back("second"); });
  });
  // Joining first ensures both actions are queued before the tick, and lets the main thread read
  // order without a lock.
  worker.join();
  EXPECT_TRUE(order.empty());
  engine.Tick();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(configSeen) << "queued behind the wake-up step";

  // With the context gone there is no queue to take the action: it is dropped with a warning and
  // no context is created for it.
  TesselContext::ResetForTests();
  std::thread orphan([&] { TesselContext::RunOnMainThreadLimited([&] { order.push_back("never"); }); });
  orphan.join();
  engine.RunFrames(2);
  EXPECT_EQ(order.size(), 2u);
  EXPECT_EQ(CountContaining("[Warning][Tessel][TesselContext] TesselContext instance is null"), 1u);
}

TEST_F(ContextTest, PauseAndFocusReachEveryPlugin) {
  TesselContext& ctx = Boot();
  Add<PluginA>(ctx);
  Add<PluginC>(ctx);
  // Gets Initialize out of the way, so that after the clear the journal holds only pause and focus
  // calls.
  engine.Tick();
  g_journal.clear();
  engine.SimulatePause(true);
  engine.SimulateFocus(false);
  EXPECT_EQ(g_journal, (std::vector<std::string>{"A.OnAppPause true", "C.OnAppPause true",
                                                 "A.OnAppFocus false", "C.OnAppFocus false"}));
}

TEST_F(ContextTest, QuitShutsHttpDownDestroysLastFirstAndANewInstanceStartsOver) {
  TesselContext& ctx = Boot();
  // Keeps the object alive beyond the quit. Without it, ctx and the checks on the destroyed
  // context would refer to freed memory.
  const auto kept = TesselContext::SharedInstance();
  Add<PluginA>(ctx);
  Add<PluginB>(ctx);
  Add<PluginC>(ctx);
  engine.Tick();
  // A later quit subscriber still runs after the plugins are gone.
  std::vector<std::string> afterQuit;
  // Added after the context's own handling, it notes the journal size at the moment it runs: "3"
  // means all three Destroy calls came first.
  ctx.lifecycleObserver()->QuitEvent.Add([&] { afterQuit.push_back(std::to_string(g_journal.size())); });
  bool dropped = true;
  // Queued from another thread with no tick to follow, so the action is still waiting when the
  // engine quits and has to be discarded, not run.
  std::thread worker([&] { TesselContext::RunOnMainThreadLimited([&] { dropped = false; }); });
  worker.join();
  // Taken before the quit, so the cancellation can be checked without going through the context's
  // source afterwards.
  const tasks::CancellationToken token = ctx.MainCancellationTokenSource->Token();
  g_journal.clear();

  engine.Quit();
  EXPECT_FALSE(netio::HttpClient::IsSetUp());
  // Plugins go in reverse order of adding. B throws in between, and A is destroyed all the same.
  EXPECT_EQ(g_journal, (std::vector<std::string>{"C.Destroy", "B.Destroy", "A.Destroy"}));
  EXPECT_EQ(afterQuit, std::vector<std::string>{"3"});
  EXPECT_EQ(CountContaining("B cannot be destroyed cleanly"), 1u);
  EXPECT_TRUE(token.IsCancellationRequested());
  EXPECT_TRUE(dropped);
  EXPECT_EQ(kept->RunOnMainThreadActionQueue->Count(), 0u);
  // Current only reports, so it is null here; Instance, used further down, creates a new context.
  EXPECT_EQ(TesselContext::Current(), nullptr);
  EXPECT_TRUE(kept->isDestroyed());
  EXPECT_EQ(kept->pluginMgr(), nullptr);
  EXPECT_EQ(kept->lifecycleObserver(), nullptr);

  // A script that kept the context: warnings, nothing done.
  EXPECT_EQ(kept->AddPlugin(di::KeyOf<PluginA>()), nullptr);
  kept->StartUp();
  kept->OnGamePlayerLogin("u1");
  // One warning for each of the three calls: AddPlugin, StartUp and OnGamePlayerLogin.
  EXPECT_EQ(CountContaining("TesselContext is destroyed"), 3u);

  TesselContext* again = TesselContext::Instance();
  // The old object is still held, so a new context cannot reuse its address and the comparison is
  // meaningful.
  EXPECT_NE(again, kept.get());
  EXPECT_TRUE(again->lifecycleObserver());
  EXPECT_NE(again->lifecycleObserver()->gameObject(), nullptr);
}

}  // namespace
}  // namespace Zuvanti::Tessel::Core
