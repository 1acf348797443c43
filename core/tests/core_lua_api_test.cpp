/*
 * Runs Lua scripts against the logger, plugin manager and component classes that
 * Core::RegisterLuaApi puts into a Lua state. Scripts check their own view with assert, and the
 * C++ side then looks at the captured lines and the shared level. The plugin test also builds a
 * container and initializes the manager before its script runs, since the script goes through the
 * manager's Instance.
 */
#include <gtest/gtest.h>

#include "core/register.h"
#include "core/zu_context.h"
#include "core/zu_plugin.h"
#include "fixtures/settings_fixture.h"
#include "lua/lua_exception.h"
#include "lua/lua_state.h"

namespace ZuFramework {
namespace {

struct Config {
  std::optional<std::string> key;
  static auto ZuFields() { return std::make_tuple(ZuFieldOf("key", &Config::key)); }
};

class ScriptPlugin : public ZuPluginBase {
 public:
  ScriptPlugin() : ZuPluginBase("Wox") {}
  void OnInitialize() override {
    // The config is set only here, so a script can read it as JSON only once the plugin has been
    // initialized.
    ZuPluginBase::OnInitialize();
    auto c = std::make_shared<Config>();
    c->key = "v";
    config = c;
  }
};

class LuaApiTest : public testing::SettingsTextFixture {
 protected:
  void SetUp() override {
    SettingsTextFixture::SetUp();
    ZuContext::ResetForTests();
    Core::RegisterLuaApi(state);
  }
  void TearDown() override {
    // The Lua state goes first, while the container still holds the plugin its scripts fetched;
    // the context is reset after both.
    state.Dispose();
    container_.reset();
    ZuContext::ResetForTests();
    SettingsTextFixture::TearDown();
  }
  lua::LuaState state;
};

TEST_F(LuaApiTest, ScriptLoggerWritesLTaggedLinesAndSharesTheLevel) {
  // Level 5 is ERROR, so after setLogLevel(5) the message at level 4 is dropped and one line
  // remains. rawequal compares the tables themselves, without metamethods.
  state.DoString(R"(
    local L = ZuFramework.ZuLoggerInterface
    assert(L() ~= nil)
    L.Log(5, "from lua")
    local a, b = L.getLogLevelDesc(), L.getLogLevelDesc()
    assert(rawequal(a, b), "same table")
    assert(#a == 5 and a[1] == "Debug" and a[3] == "Warning" and a[5] == "Error")
    L.setLogLevel(5)
    L.Log(4, "filtered")
  )");
  ASSERT_EQ(capture->texts().size(), 1u);
  EXPECT_EQ(testing::WithoutTime(capture->texts()[0]), "[Error][L] from lua");
  EXPECT_EQ(ZuLogger::GetLevel(), ZuLogLevel::ERROR);
}

TEST_F(LuaApiTest, ScriptMessagesKeepEmbeddedNulBytes) {
  state.DoString(R"(ZuFramework.ZuLoggerInterface.Log(2, "before\0after"))");
  ASSERT_EQ(capture->texts().size(), 1u);
  // The length is given because a plain C string would end at the NUL: 10 characters of tags and
  // blank, 6 of "before", the NUL and 5 of "after" make 22.
  EXPECT_EQ(testing::WithoutTime(capture->texts()[0]), std::string("[Info][L] before\0after", 22));
}

TEST_F(LuaApiTest, UnknownLevelFromAScriptIsWrittenNotRaised) {
  state.DoString("ZuFramework.ZuLoggerInterface.Log(7, 'odd')");
  EXPECT_EQ(testing::WithoutTime(capture->texts().at(0)), "[7][L] odd");
}

TEST_F(LuaApiTest, ScriptsFindAPluginByIdAndReadItsConfigAsJson) {
  Registry().Module("tests").Class<ScriptPlugin>("ScriptPlugin", "ZuFramework.Plugins").Base<ZuPluginBase>();
  container_ = std::make_unique<di::Container>(Registry());
  // The component list is put together by hand from the attribute of each registered class. Both
  // classes must carry that attribute, as the result is dereferenced unchecked.
  ZuRuntimeInstaller::ComponentClasses classes;
  for (const di::TypeInfo* t : {Registry().Find<ZuSettingsReaderRuntime>(), Registry().Find<ZuContext>()})
    classes.emplace_back(t, *t->FindAttribute<ZuComponentAttribute>());
  container_->Install<ZuRuntimeInstaller>(classes);
  container_->BindInterfacesAndSelfTo<ScriptPlugin>().AsSingle();
  // The result is dropped: the context is resolved for its effect, before the manager's Instance
  // is used.
  container_->Resolve<ZuContext>();
  ZuPluginManager::Instance()->Initialize();
  state.DoString(R"(
    local m = ZuFramework.ZuPluginManager.Instance
    local p = m:GetPluginById("Wox")
    assert(p ~= nil and p.Id == "Wox", "plugin by id")
    assert(p:GetConfigJson() == '{"key":"v"}', tostring(p:GetConfigJson()))
    assert(m:GetPluginById("none") == nil)
    assert(ZuFramework.ZuPluginManager() ~= nil)
  )");
}

TEST_F(LuaApiTest, ComponentClassesAreRegisteredWithoutMembers) {
  // rawget looks only in the class table itself, so nothing a metatable supplies can affect the
  // answer.
  state.DoString(R"(
    assert(ZuFramework.ZuComponent ~= nil and ZuFramework.ZuManager ~= nil)
    assert(rawget(ZuFramework.ZuComponent, "Restart") == nil)
  )");
}

}  // namespace
}  // namespace ZuFramework
