// The kit's script-facing members on real LuaJIT: a plugin added by its
// class table, start-up, player login with and without a table, the
// throttled hand-off, hook messages as encoded bytes, and errors.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "fixtures/lua_chunk.h"
#include "lua/coroutines.h"
#include "lua/lua.h"
#include "proto/logsrv_api.pb.h"
#include "proto/message_helpers.h"
#include "tessel/register.h"
#include "tessel_test_support.h"

namespace Zuvanti::Tessel::Core {
namespace {

namespace proto = zuvanti::tessel::proto;

// Records the hooks it receives as text, which both the scripts and the C++ checks read through
// Calls. It does not override the logout hook, so a logout leaves no entry.
class ScriptPlugin : public ZuPlugin {
 public:
  void Initialize() override { calls.push_back("Initialize"); }
  void OnStartUp() override { calls.push_back("OnStartUp"); }
  void OnGamePlayerLogin(const std::string& uid, const std::optional<TesselExtraParams>& extra) override {
    std::string text = "login " + uid;
    if (extra) {
      // The entries come out in the container's order, not the script's: the table below names
      // Platform first, and Environment is expected first.
      for (const auto& [k, v] : *extra) text += " " + k + "=" + v;
    } else {
      text += " (no table)";
    }
    calls.push_back(text);
  }
  tasks::Task<void> OnTesselPullParam(proto::LogSrvPullReq& req) override {
    // Changes the request in place and sets one field only, so the test can check that the other
    // fields survive the trip back.
    req.set_uid("set by the plugin");
    co_return;
  }
  std::string Calls() const {
    std::string out;
    for (const auto& c : calls) out += c + ";";
    return out;
  }
  std::vector<std::string> calls;
};

// Fails in its first hook, which shows what the caller and the plugin list see when initialisation
// throws.
class BrokenPlugin : public ZuPlugin {
 public:
  void Initialize() override { throw std::runtime_error("broken plugin refuses"); }
};

struct CoroutineHost : engine::Component {};

class TesselLuaTest : public testing::KitTest {
 protected:
  // Puts in place what the boot and the scripts look up before either runs: the types, the service
  // roots, the config file and the load hooks. The Lua classes are likewise registered before the
  // state starts.
  TesselLuaTest() {
    RegisterTypes(registry);
    auto& m = registry.Module("tests");
    m.Class<ScriptPlugin>("ScriptPlugin", "Tests").Base<ZuPlugin>();
    m.Class<BrokenPlugin>("BrokenPlugin", "Tests").Base<ZuPlugin>();
    // Hands over a pointer, so the registry has to stay alive as long as the plugin manager may
    // use it; here it is a member of the fixture.
    TesselPluginMgr::SetTypeRegistry(&registry);
    // StartUp starts the session worker: its requests are refused at once.
    TesselCoreConfig::SetServiceRoots("https://127.0.0.1:1/logsrv/api", "https://127.0.0.1:1/logsrv/api");
    fixtures::WriteFile(temp.path() / "content" / "Resources" / "TesselCoreConfig.json",
                        R"({"appId": "lua-app", "appSecret": "lua-secret-9"})");
    engine.RegisterScene("Empty", [] {});
    RegisterLoadHooks(engine);
    engine.Boot("Empty");
    ZuLogger::SetLevel(ZuLogLevel::DEBUG);

    state = std::make_unique<lua::LuaState>();
    RegisterLuaApi(*state);
    lua::ClassBuilder<ScriptPlugin>(*state, "Tests.ScriptPlugin")
        .Base<ZuPlugin>()
        .Method("Calls", &ScriptPlugin::Calls);
    lua::ClassBuilder<BrokenPlugin>(*state, "Tests.BrokenPlugin").Base<ZuPlugin>();
    state->Start();
    lua::AttachCoroutines(*state, engine::GameObject::Create("host")->AddComponent<CoroutineHost>());
  }
  // Closes the Lua state while the other members and the base fixture still exist, since script
  // objects may refer to them.
  ~TesselLuaTest() override { state.reset(); }

  // Runs a chunk; false, with the message kept in lastError, when it fails.
  bool Lua(const std::string& chunk) {
    // RunChunk returns an empty string on success. A success leaves lastError as it was, so its
    // text means something only after a failed chunk.
    std::string error = fixtures::RunChunk(*state, chunk);
    if (!error.empty()) lastError = error;
    return error.empty();
  }

  di::TypeRegistry registry;
  fixtures::BindingScripts scripts;
  std::unique_ptr<lua::LuaState> state;
  std::string lastError;
};

TEST_F(TesselLuaTest, AScriptDrivesTheContext) {
  // The variables ctx and plugin are globals on purpose, so the next chunk can use them. The
  // rawequal checks require one Lua value per C++ object: adding a class twice gives back the
  // first plugin, and a search by base class finds the derived one.
  ASSERT_TRUE(Lua(R"(
    local Core = Zuvanti.Tessel.Core
    ctx = Core.TesselContext.Instance
    assert(rawequal(ctx, Core.TesselContext.Instance))
    plugin = ctx:AddPlugin(Tests.ScriptPlugin)
    assert(getmetatable(plugin) == Tests.ScriptPlugin, "the plugin shows its own class")
    assert(rawequal(ctx:GetPlugin(Tests.ScriptPlugin), plugin) and rawequal(ctx:AddPlugin(Tests.ScriptPlugin), plugin))
    assert(rawequal(ctx:GetPlugin(Core.ZuPlugin), plugin))
    assert(ctx:AddPlugin(Core.TesselContext) == nil, "not a plugin type")
    assert(ctx:AddPlugin(nil) == nil and ctx:GetPlugin(nil) == nil)
    assert(rawequal(plugin.ctx, ctx))
    assert(ctx.config == nil and ctx.frameCount == 0)
    assert(ctx.MainCancellationTokenSource.IsCancellationRequested == false)
    assert(ctx.lifecycleObserver ~= nil and ctx.pluginMgr ~= nil and ctx.sessionMgr ~= nil)
    ctx:StartUp()
  )")) << lastError;
  // The config is still nil before this frame; the next chunk checks that afterwards it is loaded
  // and that Initialize came before OnStartUp.
  engine.Tick();
  // The second action raises an error, yet the chunk must succeed: an error inside a handed-over
  // action is logged and does not reach the script that passed it.
  ASSERT_TRUE(Lua(R"(
    assert(plugin:Calls() == "Initialize;OnStartUp;", plugin:Calls())
    assert(tostring(ctx.config) == "TesselCoreConfig[lua-app]")
    ctx:OnGamePlayerLogin("u1")
    ctx:OnGamePlayerLogin("u2", { Platform = "android", Environment = "qa" })
    ctx:OnGamePlayerLogout()
    ran = false
    Zuvanti.Tessel.Core.TesselContext.RunOnMainThreadLimited(function() ran = true end)
    assert(ran, "on the main thread the action runs at once")
    Zuvanti.Tessel.Core.TesselContext.RunOnMainThreadLimited(function() error("script action broke") end)
    ctx:OnUpdate()
  )")) << lastError;
  auto plugin = TesselContext::Instance()->GetPlugin<ScriptPlugin>();
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->Calls(),
            "Initialize;OnStartUp;login u1 (no table);login u2 Environment=qa Platform=android;");
  EXPECT_EQ(CountContaining("script action broke"), 1u);
  EXPECT_TRUE(console.Contains(engine::LogType::Warning, "script action broke"));
  // The app secret from the config file must not appear in any console line, whatever its level.
  for (const auto& line : console.lines())
    EXPECT_EQ(line.message.find("lua-secret-9"), std::string::npos) << line.message;
}

TEST_F(TesselLuaTest, MemberErrorsAreLuaErrors) {
  struct Case {
    const char* chunk;
    const char* message;
  };
  // Each row fails at a different step: the argument is not a class table, the plugin throws while
  // it is initialised, a value in the login table is not a string, and the bytes do not parse as
  // the message.
  const Case cases[] = {
      {"Zuvanti.Tessel.Core.TesselContext.Instance:AddPlugin({})", "class table expected"},
      {"Zuvanti.Tessel.Core.TesselContext.Instance:AddPlugin(Tests.BrokenPlugin)", "broken plugin refuses"},
      {"Zuvanti.Tessel.Core.TesselContext.Instance:OnGamePlayerLogin('u', { x = {} })", "string expected"},
      {"Zuvanti.Tessel.Core.ZuPlugin():OnTesselPullParam('\\255\\255')",
       "cannot decode zuvanti.tessel.proto.LogSrvPullReq"},
  };
  engine.Tick();  // initialised: AddPlugin initialises at once
  for (const Case& c : cases) {
    EXPECT_FALSE(Lua(c.chunk)) << c.chunk;
    EXPECT_NE(lastError.find(c.message), std::string::npos) << lastError;
  }
  // The error reaches the script only after the plugin was added, and it is not taken out again,
  // so a later lookup still finds it.
  EXPECT_NE(TesselContext::Instance()->GetPlugin<BrokenPlugin>(), nullptr)
      << "the failing plugin stays listed";
}

TEST_F(TesselLuaTest, HookMessagesCrossAsEncodedBytes) {
  proto::LogSrvPullReq req;
  req.set_platform("android");
  const std::string encoded = req.SerializeAsString();
  // Passes the encoded message to the script as a Lua string, which can hold any byte, zero
  // included.
  lua::Push(state->L(), lua::Bytes(encoded.begin(), encoded.end()));
  lua_setglobal(state->L(), "reqBytes");
  // The hook returns a task, so the script waits for it in a coroutine. The flag done is set last,
  // which means that checking it later proves both waits ended and each assert before it held.
  ASSERT_TRUE(Lua(R"(
    local ctx = Zuvanti.Tessel.Core.TesselContext.Instance
    local plugin = ctx:AddPlugin(Tests.ScriptPlugin)
    local bare = Zuvanti.Tessel.Core.ZuPlugin()
    bare:OnStartUp()
    coroutine.start(function()
      local ok, bytes = coroutine.waitfor(plugin:OnTesselPullParam(reqBytes))
      assert(ok, bytes)
      result = bytes
      local okBare, same = coroutine.waitfor(bare:OnTesselPullParam(reqBytes))
      assert(okBare and same == reqBytes, "the default hook changes nothing")
      done = true
    end)
  )")) << lastError;
  // Gives the coroutine several frames to finish, since the chunk itself may return before the
  // waits are over.
  engine.RunFrames(5);
  ASSERT_TRUE(Lua("assert(done)")) << lastError;
  lua_getglobal(state->L(), "result");
  // Copies the bytes out before the pop, because Lua may free the string once it has left the
  // stack.
  const auto out = lua::Get<lua::Bytes>(state->L(), -1);
  lua_pop(state->L(), 1);
  const auto after = proto::Parse<proto::LogSrvPullReq>(std::string(out.begin(), out.end()));
  EXPECT_EQ(after.uid(), "set by the plugin");
  // The platform was set before the trip and not touched by the plugin, so the hook worked on the
  // decoded request and not on an empty one.
  EXPECT_EQ(after.platform(), "android");
}

TEST_F(TesselLuaTest, ADestroyedContextWarnsAndDoesNothing) {
  // Keeps a Lua reference that outlives the context, so the calls below go through an object whose
  // C++ side has been destroyed.
  ASSERT_TRUE(Lua("kept = Zuvanti.Tessel.Core.TesselContext.Instance"));
  engine.Quit();
  ASSERT_TRUE(Lua(R"(
    assert(kept:AddPlugin(Tests.ScriptPlugin) == nil)
    kept:StartUp()
    kept:OnGamePlayerLogin("u1", {})
    kept:OnGamePlayerLogout()
    assert(kept.config == nil and kept.pluginMgr == nil and kept.lifecycleObserver == nil)
    assert(kept.MainCancellationTokenSource.IsCancellationRequested)
  )")) << lastError;
  // One warning for each of the four method calls. The property reads add none: they give nil, and
  // the cancellation source can still be read and reports that it was cancelled.
  EXPECT_EQ(CountContaining("TesselContext is destroyed"), 4u);
}

}  // namespace
}  // namespace Zuvanti::Tessel::Core
